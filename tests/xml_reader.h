// The preview's SVG as its tests read it: parsed by libxml2, so that a
// document any XML reader would refuse fails the test, and listed as its
// elements in document order.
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
