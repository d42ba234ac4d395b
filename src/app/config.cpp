/*
 * Reads and writes the program's settings file, writing back each value it reads so that a missing
 * key is added with its default. Directories are resolved against the configuration directory.
 * Numbers go out through FormatGeneral4 and come in through ParseConfigNumber, with a fallback to
 * the caller's default. Initialise points the profile at the file and then runs LoadSystemConfig.
 * LoadUserDefaults must come after it, because it builds paths from SystemDir. The file also sorts
 * the companion programs' windows into slots, starts companions and dumps the record as JSON.
 */
#include "app/config.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/json.h"
#include "app/language.h"
#include "geom/geometry.h"
#include "platform/launcher.h"
#include "platform/paths.h"

namespace qm::app {

// "%.3e" rounds to four significant digits; the function then rebuilds the text in fixed or E
// notation. Example: 12.3456 gives "1.235e+01", so the digits are "1235" and the exponent is 1,
// which yields "12" and "35", so "12.35".
std::string FormatGeneral4(double value) {
  // NaN is the only value that compares unequal to itself.
  if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
  if (value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3e", value);  // "-1.235e+01"
  std::string s = buf;
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  auto e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  // The first mantissa digit plus the three after the point, with the point dropped.
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // "1235"
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // Fixed notation is used for exponents below 4 whose magnitude is at least 1e-5. 123456 has
  // exponent 5, so it becomes "1.235E5". 1e-6 fails the magnitude test, so it becomes "1E-6".
  if (exponent < 4 && std::fabs(value) >= 1e-5) {
    if (exponent >= 0) {
      std::string intPart = digits.substr(0, std::min<std::size_t>(digits.size(), exponent + 1));
      while (static_cast<int>(intPart.size()) < exponent + 1) intPart.push_back('0');
      std::string frac = digits.size() > static_cast<std::size_t>(exponent + 1) ? digits.substr(exponent + 1) : "";
      out = intPart + (frac.empty() ? "" : "." + frac);
    } else {
      // 0.001 has exponent -3, so two zeros follow "0." and then the digits, giving "0.001".
      out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    // The exponent is written as plain to_string, with no plus sign or padding.
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  // The rounding already happened in snprintf, so 9.9996 becomes "1.000e+01" and prints as "10".
  return neg ? "-" + out : out;
}

bool ParseConfigNumber(std::string_view text, double& value) {
  // Anything beyond 20 characters is ignored, not rejected.
  if (text.size() > 20) text = text.substr(0, 20);
  if (text.empty()) return false;
  std::string_view body = text;
  // One leading '+' is stripped because from_chars does not accept a plus sign. A second '+' is
  // then rejected.
  if (body.front() == '+') body.remove_prefix(1);
  // from_chars in general format would accept "inf" and "nan" spellings; rejecting these first
  // letters keeps them out.
  if (body.empty() || body.front() == '+' || body.front() == 'i' || body.front() == 'I' || body.front() == 'n' ||
      body.front() == 'N')
    return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  // The whole text must be consumed. On failure, value is left unchanged.
  if (ec != std::errc() || ptr != body.data() + body.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

int ClassifyFamilyWindow(const platform::FamilyWindow& w, std::string_view externalCaption) {
  // A window with an empty title never matches any rule.
  if (w.title.empty()) return -1;
  auto has = [](std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; };
  // Both the title substring and the class substring must match. The first matching rule wins.
  if (has(w.title, Configuration::kQuillmarTitle) && has(w.className, "TCADChild")) return 0;
  if (has(w.title, Configuration::kSorvelTitle) && has(w.className, "TSorvelApp")) return 1;
  if (has(w.title, Configuration::kTornakTitle) && has(w.className, "TTornakForm")) return 2;
  if (has(w.title, Configuration::kImgelTitle) && has(w.className, "TImgelForm")) return 3;
  // The external application matches by title prefix, and only when a caption is configured.
  if (!externalCaption.empty() && w.title.compare(0, externalCaption.size(), externalCaption) == 0) return 4;
  return -1;
}

// An empty argument falls back to the platform's directory.
Configuration::Configuration(std::string configDir, std::string runtimeDir)
    : configDir_(configDir.empty() ? platform::ConfigDirectory() : std::move(configDir)),
      runtimeDir_(runtimeDir.empty() ? platform::RuntimeDirectory() : std::move(runtimeDir)) {}

void Configuration::Initialise() {
  // The directory is created before the registry and the profile are pointed at it.
  platform::EnsureDirectory(configDir_);
  registry_.SetDirectory(configDir_);
  colors_ = platform::ColorTable::FromDefaultPalette();
  defaultTrueTypeFace_ = "Arial";
  SetTolerance(1.0e-6);
  family_ = {};
  LocateConfigFile();
  LoadSystemConfig();
}

void Configuration::LocateConfigFile() {
  // Whether or not the file exists yet, it lives in the configuration
  // directory; the first write creates it.
  configPath_ = platform::JoinPath(configDir_, "quillery5.ini");
  profile_.SetPath(configPath_);
}

// Passes 255 to the profile read. Writing the value back adds the key with its default when it was
// missing.
std::string Configuration::ReadConfigText(std::string_view section, std::string_view key, std::string_view def) {
  std::string value = profile_.ReadString(section, key, def, 255);
  profile_.WriteString(section, key, value);
  return value;
}

double Configuration::ReadConfigNumber(std::string_view section, std::string_view key, std::string_view defText,
                                       double defValue) {
  std::string text = profile_.ReadString(section, key, defText, 255);
  double value = defValue;
  // Both empty text and unparsable text keep defValue.
  if (!text.empty() && !ParseConfigNumber(text, value)) value = defValue;
  // The value is written back in FormatGeneral4 form, so "0.0010" in the file becomes "0.001".
  WriteConfigNumber(section, key, value);
  return value;
}

void Configuration::WriteConfigNumber(std::string_view section, std::string_view key, double value) {
  profile_.WriteString(section, key, FormatGeneral4(value));
}

std::string Configuration::Resolve(const std::string& dirText) const {
  // An empty directory text resolves to the configuration directory itself.
  return platform::ResolveAgainst(configDir_, dirText.empty() ? std::string(".") : dirText);
}

void Configuration::LoadSystemConfig() {
  TConfig& c = record_;
  c.SystemDirText = ReadConfigText("Directories", "System", ".");
  c.MailDirText = ReadConfigText("Directories", "Mail", "mail-box");
  c.PostsDirText = ReadConfigText("Directories", "Posts", "posts");
  c.FontsDirText = ReadConfigText("Directories", "Fonts", "fonts");
  c.SystemDir = Resolve(c.SystemDirText);
  c.MailDir = Resolve(c.MailDirText);
  c.PostsDir = Resolve(c.PostsDirText);
  c.FontsDir = Resolve(c.FontsDirText);
  // Undo snapshots and interchange files need the mail box on a fresh machine.
  platform::EnsureDirectory(c.MailDir);
  c.MailDatPath = platform::JoinPath(c.MailDir, "mail.dat");
  c.SketchFilePath = platform::JoinPath(c.MailDir, "mail.skt");
  c.ScreenColorIndex = static_cast<int>(std::lround(ReadConfigNumber("System", "ScreenColorIndex", "0", 0)));
  std::string units = platform::AsciiUpper(ReadConfigText("System", "Units", "MM"));
  // Any text containing "IN" after uppercasing selects 25.4; for example, "inch" becomes "INCH".
  // Every other text selects 1.0.
  c.UnitFactor = units.find("IN") != std::string::npos ? 25.4 : 1.0;
  c.ChainTolerance = ReadConfigNumber("System", "Chain_Tol", "0.001", 0.001);
  c.ScreenColorIndex = static_cast<int>(std::lround(ReadConfigNumber("System", "ScreenColorIndex", "0", 0)));
  static constexpr std::string_view kScaleKeys[4] = {"Left_Scale", "Top_Scale", "Right_Scale", "Bottom_Scale"};
  // These are read with ReadInt and are not written back. Only exactly 1 counts as visible, so 2
  // hides the scale.
  for (int i = 0; i < 4; ++i) c.ScaleVisible[i] = profile_.ReadInt("System", kScaleKeys[i], 1) == 1;
  c.ExternalAppName = ReadConfigText("ExternalApp", "ApplicationName", "");
  c.ExternalAppCaption = ReadConfigText("ExternalApp", "CaptionName", "");
  c.ExternalDataFile = ReadConfigText("ExternalApp", "DataFile", "External.Dat");
}

void Configuration::LoadUserDefaults(ScaleVisibilitySink* mainWindow) {
  TConfig& c = record_;
  // Built from SystemDir, so LoadSystemConfig must run first.
  c.HelpFilePath = platform::JoinPath(c.SystemDir, "Quillmar.hlp");
  c.ToolbarLayoutPath = platform::JoinPath(c.SystemDir, "Quillmar.lay");
  // With a null sink the scale keys of this section are not read at all.
  if (mainWindow) {
    static constexpr std::string_view kScaleKeys[4] = {"Left_Scale", "Top_Scale", "Right_Scale", "Bottom_Scale"};
    for (int i = 0; i < 4; ++i) mainWindow->SetScaleVisible(i, profile_.ReadInt("Quillmar", kScaleKeys[i], 1) == 1);
  }
  c.DefaultTextHeight = ReadConfigNumber("Quillmar", "Height", "10.0", 10);
  c.DefaultTextAspect = ReadConfigNumber("Quillmar", "Aspect", "1.0", 1);
  c.DefaultTextSpacing = ReadConfigNumber("Quillmar", "Spacing", "20.0", 20);
  c.DefaultTextSlant = ReadConfigNumber("Quillmar", "Slant", "0.0", 0);
  c.DefaultTextRotation = ReadConfigNumber("Quillmar", "Rotation", "0.0", 0);
  c.DefaultWordSpacing = ReadConfigNumber("Quillmar", "WordSpacing", "50.0", 50);
  c.DefaultLineSpacing = ReadConfigNumber("Quillmar", "LineSpacing", "15.0", 15);
  c.DefaultLineDirection = ReadConfigNumber("Quillmar", "LineDirection", "0.0", 0);
  std::string kern = ReadConfigText("Quillmar", "KernMode", "Kern");
  // Only the first character is kept: "Kern" gives 'K', and empty text gives '\0'.
  c.DefaultKernMode = kern.empty() ? '\0' : kern[0];
  c.DefaultFontName = ReadConfigText("Quillmar", "Font", "Arial");
  // Only a first character of y or Y counts as yes.
  auto yes = [](const std::string& s) { return !s.empty() && (s[0] == 'y' || s[0] == 'Y'); };
  c.ShowArrows = yes(ReadConfigText("Quillmar", "ShowArrows", "NO"));
  c.ShowMarkDimensions = yes(ReadConfigText("Quillmar", "ShowMarkDimensions", "NO"));
}

void Configuration::ApplyLanguage(TMultiLang* component) {
  record_.LanguageName = ReadConfigText("System", "Language", "English");
  // The language name is recorded and written back even when no component is given.
  if (component) component->SetLanguage(record_.LanguageName);
}

bool Configuration::AttachLanguage(TMultiLang& component, std::shared_ptr<const LanguageFile> file) {
  component.SetLanguageFile(std::move(file));
  ApplyLanguage(&component);
  // The answer compares whatever language the component ends up with against the built-in
  // "English".
  return component.Language() != "English";
}

void Configuration::DetachLanguage(TMultiLang& component) { component.SetLanguage("English"); }

void Configuration::FindFamilyWindows() {
  // Clearing first means a window gone since the last run leaves its slot empty.
  family_ = {};
  for (const auto& w : platform::EnumerateFamilyWindows(runtimeDir_)) {
    switch (ClassifyFamilyWindow(w, record_.ExternalAppCaption)) {
      // A later window of the same kind overwrites the earlier one in its slot.
      case 0: family_.otherInstance = w; break;
      case 1: family_.sorvel = w; break;
      case 2: family_.tornak = w; break;
      case 3: family_.imgel = w; break;
      case 4: family_.external = w; break;
      default: break;
    }
    // The scan stops early once all five slots hold a valid window.
    if (family_.Count() == 5) break;
  }
}

int Configuration::LaunchCompanion(std::string_view executableName) {
  std::string path = platform::JoinPath(record_.SystemDir, executableName);
  // Companions are installed with or without the ".exe" of their name.
  if (!platform::FileExists(path)) {
    std::string alt;
    if (platform::HasExtension(path, ".exe")) alt = path.substr(0, path.size() - 4);
    else alt = path + ".exe";
    // If neither name exists, the first path is launched anyway, and LaunchDetached's error is
    // returned.
    if (platform::FileExists(alt)) path = alt;
  }
  // Companions are started with "-Q" and the system directory as their working directory.
  return platform::LaunchDetached(path, {"-Q"}, record_.SystemDir);
}

std::string ConfigToJson(const Configuration& config) {
  const TConfig& c = config.Record();
  std::string s;
  TJsonWriter j(s);
  j.BeginObject("\n  ");
  j.Key("ConfigPath").String(config.ConfigPath());
  j.Key("SystemDir").String(c.SystemDir);
  j.Key("MailDir").String(c.MailDir);
  j.Key("PostsDir").String(c.PostsDir);
  j.Key("FontsDir").String(c.FontsDir);
  j.Key("MailDatPath").String(c.MailDatPath);
  j.Key("SketchFilePath").String(c.SketchFilePath);
  j.Key("HelpFilePath").String(c.HelpFilePath);
  j.Key("ToolbarLayoutPath").String(c.ToolbarLayoutPath);
  j.Key("ScreenColorIndex").Integer(c.ScreenColorIndex);
  j.Key("UnitFactor").Number(c.UnitFactor);
  j.Key("ChainTolerance").Number(c.ChainTolerance);
  j.Key("ScaleVisible").BeginArray();
  for (bool shown : c.ScaleVisible) j.Bool(shown);
  j.End();
  j.Key("LanguageName").String(c.LanguageName);
  j.Key("ShowArrows").Bool(c.ShowArrows);
  j.Key("ShowMarkDimensions").Bool(c.ShowMarkDimensions);
  j.Key("DefaultTextHeight").Number(c.DefaultTextHeight);
  j.Key("DefaultTextAspect").Number(c.DefaultTextAspect);
  j.Key("DefaultTextSpacing").Number(c.DefaultTextSpacing);
  j.Key("DefaultTextSlant").Number(c.DefaultTextSlant);
  j.Key("DefaultTextRotation").Number(c.DefaultTextRotation);
  j.Key("DefaultWordSpacing").Number(c.DefaultWordSpacing);
  j.Key("DefaultLineSpacing").Number(c.DefaultLineSpacing);
  j.Key("DefaultLineDirection").Number(c.DefaultLineDirection);
  // A '\0' kern mode becomes an empty string, not a NUL character.
  j.Key("DefaultKernMode").String(std::string(c.DefaultKernMode ? 1 : 0, c.DefaultKernMode));
  j.Key("DefaultFontName").String(c.DefaultFontName);
  j.Key("ExternalAppName").String(c.ExternalAppName);
  j.Key("ExternalAppCaption").String(c.ExternalAppCaption);
  j.Key("ExternalDataFile").String(c.ExternalDataFile);
  j.End("\n");
  // The output ends with a newline after the closing brace.
  return s + "\n";
}

}  // namespace qm::app
