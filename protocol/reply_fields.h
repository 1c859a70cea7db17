#pragma once
// Fixed-position reply fields. Each field is cut into its own text before it
// is converted, so no conversion runs into the next field.

namespace tolvane::reply {

// The field read as atoi reads text: optional sign, then leading digits; else 0.
int fieldAsInt(const char* reply, int position, int width);

// The field read as atof reads text.
double fieldAsDouble(const char* reply, int position, int width);

}  // namespace tolvane::reply
