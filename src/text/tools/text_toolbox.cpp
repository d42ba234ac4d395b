/*
 * Keeps the tool box's eight parameter fields in one table and moves values between them and
 * text_.Params. SetField checks and rounds each value, LoadStartValues fills every field from
 * stored settings or form defaults, Fetch copies values in from the current character and line,
 * and Json prints them. Apply passes the chosen parameter bits to text_.ApplyParameters once
 * something is marked, but first returns NeedsAnswer when a direction change raises the question
 * of whether the rotation should follow.
 */
#include "text/tools/text_toolbox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/number_text.h"
#include "text/tools/json_writer.h"

namespace qm::text {

namespace {

// Each row gives the field, its JSON key, the name LoadStartValues asks for, its kParam bit, the
// accepted range and the form default. Json and LoadStartValues both follow this order.
constexpr TFieldInfo kFields[] = {
    {TToolField::Height, "height", "Height", kParamHeight, 0.0001, 1e6, 2},
    {TToolField::Aspect, "aspect", "Aspect", kParamAspect, 0.001, 1000, 1},
    {TToolField::CharSpace, "charspace", "Spacing", kParamCharSpace, -100, 1000, 30},
    {TToolField::Slant, "slant", "Slant", kParamSlant, -89, 89, 0},
    {TToolField::Rotation, "rotation", "Rotation", kParamRotation, -360, 360, 0},
    {TToolField::WordSpace, "wordspace", "WordSpacing", kParamWordSpace, 0, 1000, 80},
    {TToolField::Direction, "direction", "LineDirection", kParamDirection, -360, 360, 0},
    {TToolField::LineSpace, "linespace", "LineSpacing", kParamLineSpace, -1e6, 1e6, 4},
};

bool InRange(const TFieldInfo& f, double v) {
  if (!std::isfinite(v)) return false;
  // Aspect is checked by its magnitude, so −2 passes like 2 while 0 fails. NaN and infinities fail
  // for every field.
  if (f.field == TToolField::Aspect) v = std::fabs(v);
  return v >= f.lo && v <= f.hi;
}

// Shown with five decimals, as the fields show them.
double Five(double v) { return std::round(v * 1e5) / 1e5; }
// Angles read from a character or line are kept to hundredths of a degree, so 12.3456 becomes
// 12.35.
double Hundredth(double v) { return std::round(v * 100) / 100; }

std::string Num(double v) {
  char b[64];
  // Range limits in messages get up to ten significant digits: 1e6 prints as 1000000 and 0.0001 as
  // 0.0001.
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// |a − b| modulo 360, folded to [0, 180].
double DegreeGap(double a, double b) {
  // For example, 350 and 10 give a remainder of 340, which folds to 20.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

}  // namespace

const TFieldInfo* ToolFields(std::size_t& count) {
  count = std::size(kFields);
  return kFields;
}

const TFieldInfo* FindToolField(std::string_view key) {
  for (const TFieldInfo& f : kFields)
    if (key == f.key) return &f;
  return nullptr;
}

bool DirectionUpsideDown(double directionDeg) {
  // A throwaway line with no owner lets the line's own upside-down rule judge the direction, which
  // is given in degrees and stored in radians.
  TBaseLine probe(nullptr);
  probe.Angle = directionDeg * RadPerDeg;
  return probe.IsUpsideDown();
}

double ProposedRotation(double directionDeg) {
  return DirectionUpsideDown(directionDeg) ? directionDeg - 180 : directionDeg;
}

bool RotationQuestionArises(double directionDeg, double rotationDeg) {
  // True only when the rotation matches neither the direction nor its reverse within 0.0001°.
  // Direction 30 with rotation 210 gives a gap of 0 to −150, so no question arises.
  return DegreeGap(rotationDeg, directionDeg) > 0.0001 && DegreeGap(rotationDeg, directionDeg - 180) > 0.0001;
}

double TTextToolBox::Value(TToolField f) const {
  const TTextParams& p = text_.Params;
  switch (f) {
    case TToolField::Height: return p.height;
    case TToolField::Aspect: return p.aspect;
    case TToolField::CharSpace: return p.charSpace;
    case TToolField::Slant: return p.slant;
    case TToolField::Rotation: return p.rotation;
    case TToolField::WordSpace: return p.wordSpace;
    case TToolField::Direction: return p.direction;
    case TToolField::LineSpace: return p.lineSpace;
  }
  return 0;
}

std::string TTextToolBox::SetField(const TFieldInfo& f, double v) {
  // For a value out of range nothing changes and the answer is the message, such as "height lies
  // between 0.0001 and 1000000". An empty answer means the value was stored.
  if (!InRange(f, v)) {
    const std::string range = f.field == TToolField::Aspect
                                  ? "its magnitude between " + Num(f.lo) + " and " + Num(f.hi)
                                  : "between " + Num(f.lo) + " and " + Num(f.hi);
    return std::string(f.key) + " lies " + range;
  }
  TTextParams& p = text_.Params;
  // Values are stored rounded to five decimals, as the field shows them, so 1.234567 becomes
  // 1.23457.
  v = Five(v);
  switch (f.field) {
    case TToolField::Height: p.height = v; break;
    case TToolField::Aspect: p.aspect = v; break;
    case TToolField::CharSpace: p.charSpace = v; break;
    case TToolField::Slant: p.slant = v; break;
    case TToolField::Rotation: p.rotation = v; break;
    case TToolField::WordSpace: p.wordSpace = v; break;
    case TToolField::Direction: p.direction = v; break;
    case TToolField::LineSpace: p.lineSpace = v; break;
  }
  return {};
}

bool TTextToolBox::SetKernMode(char mode) {
  if (mode != 'K' && mode != 'W' && mode != 'C') return false;
  text_.Params.kernMode = static_cast<std::uint8_t>(mode);
  return true;
}

void TTextToolBox::LoadStartValues(const std::function<std::optional<std::string>(std::string_view)>& get) {
  for (const TFieldInfo& f : kFields) {
    double v = f.formDefault;
    // A stored value replaces the default only if it reads as a number and lies in range. Either
    // way the value goes through SetField, which rounds it.
    if (const std::optional<std::string> s = get(f.ini)) {
      double read = 0;
      if (platform::ReadNumber(*s, read) && InRange(f, read)) v = read;
    }
    SetField(f, v);
  }
  const std::optional<std::string> k = get("KernMode");
  // Only "C" and "W" are kept; a missing or any other value means 'K'.
  text_.Params.kernMode = k && *k == "C" ? 'C' : k && *k == "W" ? 'W' : 'K';
}

bool TTextToolBox::AnyMarked() const {
  for (const auto& p : text_.Paragraphs)
    for (const auto& l : p->Lines)
      if (l->AnyMarked()) return true;
  return false;
}

TTextToolBox::TApply TTextToolBox::Apply(int flags, std::optional<bool> follow) {
  // With nothing marked, the parameters stay untouched.
  if (!AnyMarked()) return TApply::NothingMarked;
  TTextParams& p = text_.Params;
  // Apply All carries the rotation bit too and still asks: the answer
  // decides which rotation goes with the new direction.
  if ((flags & kParamDirection) && RotationQuestionArises(p.direction, p.rotation)) {
    // Without an answer nothing is applied, and the caller asks and calls again with follow set. A
    // false answer applies the direction and keeps the current rotation.
    if (!follow) return TApply::NeedsAnswer;
    if (*follow) {
      p.rotation = ProposedRotation(p.direction);
      flags |= kParamRotation;
    }
  }
  text_.ApplyParameters(flags);
  return TApply::Applied;
}

const TCharacter* TTextToolBox::CurrentChar() const {
  const TBaseLine* line = text_.CurrentLine();
  // Returns null when there is no current line, or when its CurrentChar index is negative or past
  // its characters.
  if (!line || line->CurrentChar < 0 || line->CurrentChar >= static_cast<int>(line->Chars.size())) return nullptr;
  return &line->Chars[static_cast<std::size_t>(line->CurrentChar)]->Character();
}

bool TTextToolBox::Fetch() {
  const TCharacter* c = CurrentChar();
  if (!c) return false;
  TTextParams& p = text_.Params;
  // Lengths are rounded to five decimals, angles are converted from radians and rounded to
  // hundredths, and character spacing is multiplied by 100.
  p.lineSpace = Five(text_.Current()->LineSpace);
  const TBaseLine* line = text_.CurrentLine();
  p.direction = Hundredth(line->Angle * DegPerRad);
  p.wordSpace = Five(line->WordSpace);
  p.font = c->Rec;
  p.height = Five(c->Height);
  p.aspect = Five(c->Aspect);
  p.charSpace = Five(c->CharSpace * 100);
  p.slant = Hundredth(c->Slant * DegPerRad);
  p.rotation = Hundredth(c->Angle * DegPerRad);
  p.kernMode = c->KernMode;
  return true;
}

std::string TTextToolBox::Json() const {
  const TTextParams& p = text_.Params;
  std::string s;
  // Written compactly, in table order, with ten significant digits each, so a height of 2 prints
  // as "height":2.
  TJsonWriter w(s, TJsonSpacing::Compact);
  w.BeginObject();
  for (const TFieldInfo& f : kFields) w.Key(f.key).Number(Value(f.field), 10);
  w.Key("kern").String(std::string(1, static_cast<char>(p.kernMode))).Key("font");
  // A font without a name is written as null rather than as an object.
  if (p.font.Name.empty()) {
    w.Null();
  } else {
    w.BeginObject().Key("kind").Integer(p.font.Kind).Key("name").String(p.font.Name);
    w.Key("weight").Integer(p.font.Weight).Key("italic").Bool(p.font.Italic).End();
  }
  w.End();
  return s;
}

}  // namespace qm::text
