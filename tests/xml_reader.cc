/*
 * Parses a document from memory into a libxml2 tree, then walks it recursively from the root into
 * a flat vector whose strings are copies, so the result outlives the tree.
 */
#include "xml_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

std::string text_of(const xmlChar* text) {
  return text ? reinterpret_cast<const char*>(text) : "";
}

void list(const xmlNode* node, std::vector<XmlElement>& out) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    XmlElement element;
    element.name = text_of(node->name);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
      // The string is allocated by libxml2 and must be released with xmlFree; a null one ends up
      // as an empty value through text_of.
      const std::unique_ptr<xmlChar, decltype(xmlFree)> value(
          xmlNodeListGetString(node->doc, a->children, 1), xmlFree);
      element.attributes[text_of(a->name)] = text_of(value.get());
    }
    // An element holding x, then a child b holding y, then z gets the text xz; y goes to b alone.
    for (const xmlNode* c = node->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
        element.text += text_of(c->content);
    // Added before the descent, so a parent precedes its descendants.
    out.push_back(std::move(element));
    list(node->children, out);
  }
}

}  // namespace

std::optional<std::vector<XmlElement>> read_xml(const std::string& document,
                                                std::string* error) {
  // Large pictures are expected; no network, no entities from outside.
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(document.data(), static_cast<int>(document.size()),
                    "preview.svg", nullptr,
                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING),
      xmlFreeDoc);
  // On success the caller's error string stays untouched.
  if (!doc) {
    if (error) {
      const xmlError* last = xmlGetLastError();
      *error = last && last->message ? last->message : "not well formed";
    }
    return std::nullopt;
  }
  std::vector<XmlElement> elements;
  list(xmlDocGetRootElement(doc.get()), elements);
  return elements;
}
