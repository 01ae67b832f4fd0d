#include "xml_reader.h"

#include <cctype>

namespace {

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

}  // namespace

std::optional<std::vector<XmlElement>> read_xml(const std::string& doc,
                                                std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  std::vector<XmlElement> elements;
  std::vector<size_t> open;  // indexes into elements
  bool had_root = false;
  size_t i = 0;
  if (doc.rfind("<?xml", 0) == 0) {
    i = doc.find("?>");
    if (i == std::string::npos) return fail("unclosed declaration");
    i += 2;
  }
  while (i < doc.size()) {
    if (doc[i] != '<') {
      const size_t next = doc.find('<', i);
      const std::string text = doc.substr(i, next - i);
      if (text.find('&') != std::string::npos) return fail("raw & in text");
      if (open.empty()) {
        if (text.find_first_not_of(" \t\r\n") != std::string::npos)
          return fail("text outside the root");
      } else {
        elements[open.back()].text += text;
      }
      if (next == std::string::npos) break;
      i = next;
      continue;
    }
    if (doc.compare(i, 2, "</") == 0) {
      size_t end = i + 2;
      while (end < doc.size() && name_char(doc[end])) ++end;
      const std::string name = doc.substr(i + 2, end - i - 2);
      if (end >= doc.size() || doc[end] != '>') return fail("bad end tag");
      if (open.empty() || elements[open.back()].name != name)
        return fail("unbalanced </" + name + ">");
      open.pop_back();
      i = end + 1;
      continue;
    }
    XmlElement element;
    size_t p = i + 1;
    while (p < doc.size() && name_char(doc[p])) ++p;
    element.name = doc.substr(i + 1, p - i - 1);
    if (element.name.empty()) return fail("empty tag name");
    bool self_closing = false;
    for (;;) {
      while (p < doc.size() && std::isspace(static_cast<unsigned char>(doc[p]))) ++p;
      if (p >= doc.size()) return fail("unclosed tag");
      if (doc[p] == '>') break;
      if (doc.compare(p, 2, "/>") == 0) {
        self_closing = true;
        ++p;
        break;
      }
      const size_t name_start = p;
      while (p < doc.size() && name_char(doc[p])) ++p;
      const std::string name = doc.substr(name_start, p - name_start);
      if (name.empty() || doc.compare(p, 2, "=\"") != 0)
        return fail("bad attribute in <" + element.name + ">");
      const size_t close = doc.find('"', p + 2);
      if (close == std::string::npos) return fail("unclosed attribute");
      const std::string value = doc.substr(p + 2, close - p - 2);
      if (value.find_first_of("<&") != std::string::npos)
        return fail("raw < or & in attribute");
      if (!element.attributes.emplace(name, value).second)
        return fail("repeated attribute " + name);
      p = close + 1;
    }
    if (open.empty()) {
      if (had_root) return fail("second root element");
      had_root = true;
    }
    elements.push_back(element);
    if (!self_closing) open.push_back(elements.size() - 1);
    i = p + 1;
  }
  if (!open.empty()) return fail("unclosed <" + elements[open.back()].name + ">");
  if (!had_root) return fail("no root element");
  return elements;
}
