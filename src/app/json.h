#pragma once
// JSON values and the writer, under the names app code uses. They live in
// text/tools/json_writer.h, the lowest module that writes JSON (the text
// tool box's state).
#include "text/tools/json_writer.h"

namespace qm::app {

using text::JsonNumber;
using text::JsonString;
using text::TJsonSpacing;
using text::TJsonWriter;

}  // namespace qm::app
