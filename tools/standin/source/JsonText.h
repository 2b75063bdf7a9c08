#pragma once

#include <optional>
#include <string>

namespace standin
{

/** The text as a JSON string: in double quotes, with quotes, backslashes and control
    characters escaped. Other bytes, UTF-8 included, are copied unchanged. */
std::string quoteJson (const std::string& text);

/** The value of a string member of the JSON object that the whole text holds, decoded to
    UTF-8. Empty when the text is not a JSON object or the member is missing or no string. */
std::optional<std::string> readJsonStringMember (const std::string& json, const std::string& name);

} // namespace standin
