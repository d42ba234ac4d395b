/*
 * Generates quillmar-cli's manual page and bash completion from the verb table. Roff escapes any
 * text that goes into the page. ValueWord reads an option's placeholder from its verb's synopsis.
 * WriteVerb uses that placeholder to label the option in the man page, and WriteBashCompletion
 * uses it to sort options into ones taking a directory, a file or a plain value.
 * VerbFileExtensions gathers each verb's file extensions from the format table so that the
 * completion offers only matching file names. Both writers walk the verbs in table order.
 */
#include "app/cli/cli_docs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "persist/file_formats.h"
#include "platform/codepage.h"

namespace qm::cli {

namespace {

// Text for man(7): backslashes and dashes escaped, a leading dot or quote
// kept from being read as a request, every other character as groff's
// \[uXXXX] so that the page needs no input encoding.
std::string Roff(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // ASCII bytes are escaped in place. A dot or quote gets "\&" only at the start of a line (out
    // empty or just after a newline), so troff does not take it as a request: ".5 mm" at line
    // start becomes "\&.5 mm".
    if (b < 0x80) {
      if (b == '\\') out += "\\e";
      else if (b == '-') out += "\\-";
      else if ((b == '.' || b == '\'') && (out.empty() || out.back() == '\n')) out += "\\&" + std::string(1, char(b));
      else out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A non-ASCII byte starts a UTF-8 sequence. DecodeUtf8 answers its length, and 0 when it is
    // not valid; an invalid byte is written as U+FFFD and skipped alone, so the loop always
    // advances. For example, "é" (two bytes, U+00E9) becomes "\[u00E9]".
    char32_t c = 0;
    const std::size_t n = platform::DecodeUtf8(text, i, c);
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\[u%04X]", static_cast<unsigned>(n ? c : U'\uFFFD'));
    out += buf;
    i += n ? n : 1;
  }
  return out;
}

// The placeholder the synopsis gives an option's value ("OUT" in "--png
// OUT"), empty when it gives none.
std::string ValueWord(const Verb& verb, const OptionSpec& option) {
  // The trailing blank in the key keeps one option name from matching a longer one: "--out " does
  // not match "--output ". Only the first occurrence in the synopsis counts.
  const std::string key = "--" + option.name + " ";
  const std::size_t at = verb.synopsis.find(key);
  if (at == std::string::npos) return {};
  std::size_t end = at + key.size();
  while (end < verb.synopsis.size() && verb.synopsis[end] != ' ' && verb.synopsis[end] != ']') ++end;
  return verb.synopsis.substr(at + key.size(), end - at - key.size());
}

// The separator goes only between words; an empty list gives "".
std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : std::string(separator)) + w;
  return out;
}

// Each verb becomes a .SS subsection: the bold command line, its summary, then one .TP tagged
// paragraph per option with the option's help.
void WriteVerb(std::ostream& out, const Verb& verb) {
  out << ".SS " << verb.name << "\n.B quillmar\\-cli " << Roff(verb.synopsis) << "\n.PP\n" << Roff(verb.summary) << "\n";
  for (const OptionSpec& o : verb.options) {
    std::string value = ValueWord(verb, o);
    // An option that takes a value but has no placeholder in the synopsis is labelled VALUE, as
    // the --help text of main labels every value option.
    if (value.empty() && o.takesValue) value = "VALUE";
    out << ".TP\n.B \\-\\-" << Roff(o.name) << (value.empty() ? "" : " \\fI" + Roff(value) + "\\fR") << "\n"
        << Roff(o.help) << "\n";
  }
}

}  // namespace

// The std::set sorts the extensions and drops those that several formats share.
std::vector<std::string> VerbFileExtensions(TVerbFiles files) {
  std::set<std::string> exts;
  for (const TFileFormat& f : FileFormats()) {
    // Formats that cannot be read, and picture formats, are skipped whatever kind of file is asked
    // for.
    if (!f.Reads() || f.family == TFormatFamily::Picture) continue;
    // Drawings takes only drawing-family formats; Convertible takes every readable non-picture
    // format; the other kinds take nothing from the table.
    const bool take = (files == TVerbFiles::Drawings && f.family == TFormatFamily::Drawing) ||
                      files == TVerbFiles::Convertible;
    if (!take) continue;
    // substr(1) drops the leading dot of each listed extension.
    for (std::string_view e : f.extensions) exts.insert(std::string(e.substr(1)));
  }
  // Mailbox and Fonts each add their one fixed extension. None and Any return an empty list, which
  // the completion treats differently through its "any" flag.
  if (files == TVerbFiles::Mailbox) exts.insert("dat");
  if (files == TVerbFiles::Fonts) exts.insert("vek");
  return {exts.begin(), exts.end()};
}

// The .TH date field is left empty. ".nh" turns off hyphenation and ".ad l" sets left-aligned text
// for the whole page.
void WriteManPage(std::ostream& out, const std::vector<Verb>& verbs, std::string_view version) {
  out << ".\\\" The verbs' part is generated from the verb table of quillmar-cli.\n"
      << ".TH QUILLMAR\\-CLI 1 \"\" \"quillmar\\-cli " << Roff(version) << "\" \"User Commands\"\n"
      << ".nh\n.ad l\n.SH NAME\nquillmar\\-cli \\- the Quillmar drafting core without a window\n"
      << ".SH SYNOPSIS\n.B quillmar\\-cli\n.I VERB\n[\\fIOPTIONS\\fR] [\\fIARGS\\fR]\n.br\n"
      << ".B quillmar\\-cli\n\\-\\-help | \\-\\-version | \\fIVERB\\fR \\-\\-help\n"
      << ".SH DESCRIPTION\n"
      << "Reads, summarises, draws, converts and edits Quillmar drawings and the files around them (fonts, "
         "common geometry, drafting scripts) without a display, for batch jobs and checks. "
         "Options go before or after the arguments; \\-\\-name=value works too; \\-\\- ends the options.\n"
      << ".SH VERBS\n";
  for (const Verb& v : verbs) WriteVerb(out, v);
  out << ".SH EXIT STATUS\n0 when the verb did its work, 1 when it failed (the reason on standard error), 2 "
         "for a usage error.\n"
      << ".SH ENVIRONMENT\n.TP\n.B QUILLMAR_CONFIG_DIR\nThe configuration directory, before the others.\n"
      << ".TP\n.B XDG_CONFIG_HOME\nThe configuration directory is \\fI$XDG_CONFIG_HOME/quillmar\\fR when "
         "QUILLMAR_CONFIG_DIR is not set, else \\fI~/.config/quillmar\\fR.\n"
      << ".SH FILES\n.TP\n.I quillery5.ini\nThe configuration, in the configuration directory.\n"
      << ".SH SEE ALSO\n.BR quillmar (1)\n";
}

// In the generated script the first word after the command completes to the verb names plus --help
// and --version. Later words depend on the verb that was typed first.
void WriteBashCompletion(std::ostream& out, const std::vector<Verb>& verbs) {
  std::vector<std::string> names;
  for (const Verb& v : verbs) names.push_back(v.name);
  out << "# bash completion for quillmar-cli, generated from its verb table.\n"
         "_quillmar_cli() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local opts='' dirs='' files='' values='' exts='' any=0\n"
         "  if (( COMP_CWORD == 1 )); then\n"
         "    COMPREPLY=($(compgen -W '"
      << Joined(names, " ")
      << " --help --version' -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  case ${COMP_WORDS[1]} in\n";
  // Each verb becomes one case branch that sets the shell variables opts, dirs, files, values,
  // exts and any, which the common code after esac reads.
  for (const Verb& v : verbs) {
    std::vector<std::string> opts, dirs, files, values;
    for (const OptionSpec& o : v.options) {
      opts.push_back("--" + o.name);
      const std::string word = ValueWord(v, o);
      // The placeholder decides what follows the option: DIR offers directories, OUT or FILE
      // offers any file, any other value option offers nothing, and flags fall through to normal
      // completion.
      if (word == "DIR") dirs.push_back("--" + o.name);
      else if (word == "OUT" || word == "FILE") files.push_back("--" + o.name);
      else if (o.takesValue) values.push_back("--" + o.name);
    }
    std::vector<std::string> exts;
    // Each extension is listed in lower and upper case and joined with "|" for an extglob @(...)
    // pattern: "cad" gives "cad|CAD".
    for (const std::string& e : VerbFileExtensions(v.files)) {
      std::string upper = e;
      // std::toupper gets an unsigned char so that bytes above 127 are not passed as negative
      // values.
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      exts.push_back(e);
      exts.push_back(upper);
    }
    out << "    " << v.name << ") opts='" << Joined(opts, " ") << " --help' dirs='" << Joined(dirs, " ")
        << "' files='" << Joined(files, " ") << "' values='" << Joined(values, " ") << "' exts='" << Joined(exts, "|") << "' any="
        << (v.files == TVerbFiles::Any ? 1 : 0) << " ;;\n";
  }
  // The script checks in order: the previous word expects a directory, a file or a plain value;
  // else an option is being typed; else directories plus files matching exts; else every file when
  // any is set. An unknown verb completes nothing. IFS is set to a newline so names with blanks
  // stay whole, and the extglob setting is saved with shopt -p and restored with eval.
  out << "    *) return ;;\n"
         "  esac\n"
         "  compopt -o filenames 2>/dev/null\n"
         "  local IFS=$'\\n'\n"
         "  if [[ \" $dirs \" == *\" $prev \"* ]]; then\n"
         "    COMPREPLY=($(compgen -d -- \"$cur\"))\n"
         "  elif [[ \" $files \" == *\" $prev \"* ]]; then\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  elif [[ \" $values \" == *\" $prev \"* ]]; then\n"
         "    COMPREPLY=()\n"
         "  elif [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"${opts// /$'\\n'}\" -- \"$cur\"))\n"
         "  elif [[ -n $exts ]]; then\n"
         "    local old=$(shopt -p extglob)\n"
         "    shopt -s extglob\n"
         "    COMPREPLY=($(compgen -d -- \"$cur\") $(compgen -f -X \"!*.@($exts)\" -- \"$cur\"))\n"
         "    eval \"$old\"\n"
         "  elif (( any )); then\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -F _quillmar_cli quillmar-cli\n";
}

}  // namespace qm::cli
