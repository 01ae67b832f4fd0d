// Just enough XML for the preview's tests: checks that a document is well
// formed (one root, tags nested and closed, attributes quoted, no raw '<' or
// '&' in text) and lists its elements in document order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside
};

// The elements, or nothing when the document is not well formed; `error`
// then says why.
std::optional<std::vector<XmlElement>> read_xml(const std::string& document,
                                                std::string* error = nullptr);
