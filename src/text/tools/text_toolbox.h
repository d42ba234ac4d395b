#pragma once
// The text tool box without its window: the nine text parameters and the
// font new characters are made with (the text layout's TTextParams), their
// ranges and start values, applying them to the marked text with the
// rotation question, fetching them from the current character, and which
// buttons are enabled. The Qt form mirrors it; scripts drive it directly.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_layout.h"

namespace qm::text {

enum class TToolField { Height, Aspect, CharSpace, Slant, Rotation, WordSpace, Direction, LineSpace };

struct TFieldInfo {
  TToolField field;
  const char* key;   // script word and [Quillmar] key
  const char* ini;   // [Quillmar] key of the start value
  int bit;           // apply flag
  double lo, hi;     // range (the aspect's applies to its magnitude)
  double formDefault;
};

// The fields in tool box order (without the kerning mode).
const TFieldInfo* ToolFields(std::size_t& count);
// The field named by a script word; none for an unknown word.
const TFieldInfo* FindToolField(std::string_view key);

// Whether the line angle (degrees) writes upside down: the layout's rule.
bool DirectionUpsideDown(double directionDeg);
// The rotation the question proposes for a direction: the direction, or
// direction − 180 when it is upside down.
double ProposedRotation(double directionDeg);
// The question is asked when the rotation differs, modulo 360 by more than
// 0.0001, from both the direction and direction − 180.
bool RotationQuestionArises(double directionDeg, double rotationDeg);

class TTextToolBox {
 public:
  explicit TTextToolBox(TTextLayout& text) : text_(text) {}

  TTextParams& Params() { return text_.Params; }
  double Value(TToolField f) const;
  // Sets a field; "" when taken, else the message with the range (the
  // previous value stays).
  std::string SetField(const TFieldInfo& f, double value);
  // 'K', 'W' or 'C'; false for anything else.
  bool SetKernMode(char mode);

  // The form defaults, then the [Quillmar] start values: a value that is
  // not a number in range starts at the form default. `get` answers the
  // text of a key, none when it is missing.
  void LoadStartValues(const std::function<std::optional<std::string>(std::string_view)>& get);

  // Applying with flags: when the direction bit is set and the rotation
  // question arises, `follow` answers it (Yes: the
  // rotation becomes the proposal and its bit is added). Without an answer
  // nothing is applied and NeedsAnswer comes back.
  enum class TApply { Applied, NeedsAnswer, NothingMarked };
  TApply Apply(int flags, std::optional<bool> follow);

  // "Get active character's parameters"; false when there is no current
  // character.
  bool Fetch();

  // Enabling.
  bool AnyMarked() const;
  bool FetchEnabled() const { return CurrentChar() != nullptr; }
  bool CharmapEnabled() const { return text_.CurrentLine() != nullptr; }

  // The fields and font as one JSON object.
  std::string Json() const;

 private:
  const TCharacter* CurrentChar() const;
  TTextLayout& text_;
};

}  // namespace qm::text
