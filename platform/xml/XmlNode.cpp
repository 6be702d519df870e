/*
 * Reads a libxml2 tree through an untyped node pointer, so that the header needs no libxml2 types.
 * Results are copied into std::string, and an empty handle gives empty results. Navigation goes
 * from a node to its children, each again a plain handle into the same tree.
 */
#include "platform/xml/XmlNode.h"

#include <libxml/tree.h>

namespace {

xmlNode* raw(void* p) {
    return static_cast<xmlNode*>(p);
}

std::string toText(const xmlChar* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// For strings libxml2 allocated for the caller: copies, then frees. Names inside the tree go
// through toText instead, as the tree still owns them.
std::string takeText(xmlChar* s) {
    std::string out = toText(s);
    xmlFree(s);
    return out;
}

// Folds only A to Z, independent of the locale; the bytes of other UTF-8 characters must match
// exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

XmlNode::Kind XmlNode::kind() const {
    if (!node_)
        return Kind::None;
    switch (raw(node_)->type) {
    case XML_ELEMENT_NODE:
        return Kind::Element;
    case XML_TEXT_NODE:
    // CDATA counts as text here; name() still tells the two apart.
    case XML_CDATA_SECTION_NODE:
        return Kind::Text;
    case XML_COMMENT_NODE:
        return Kind::Comment;
    default:
        return Kind::Other;
    }
}

std::string XmlNode::name() const {
    if (!node_)
        return {};
    switch (raw(node_)->type) {
    case XML_ELEMENT_NODE:
        return toText(raw(node_)->name);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    default:
        return raw(node_)->name ? toText(raw(node_)->name) : std::string("#node");
    }
}

std::vector<XmlAttribute> XmlNode::attributes() const {
    std::vector<XmlAttribute> out;
    // Only element nodes carry a properties list, so other kinds must not reach the loop.
    if (!isElement())
        return out;
    xmlNode* n = raw(node_);
    for (xmlAttr* a = n->properties; a; a = a->next)
        out.push_back({toText(a->name), takeText(xmlNodeListGetString(n->doc, a->children, 1))});
    return out;
}

// nullopt means the attribute is absent; one written as a="" gives an empty string.
std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    if (!isElement())
        return std::nullopt;
    xmlNode* n = raw(node_);
    for (xmlAttr* a = n->properties; a; a = a->next)
        if (equalsNoCase(reinterpret_cast<const char*>(a->name), name))
            return takeText(xmlNodeListGetString(n->doc, a->children, 1));
    return std::nullopt;
}

std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> out;
    if (!node_)
        return out;
    for (xmlNode* c = raw(node_)->children; c; c = c->next) {
        // The type test matters: xmlIsBlankNode also accepts CDATA, and a blank CDATA section is
        // to be kept.
        if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c))
            continue;
        out.emplace_back(c);
    }
    return out;
}

std::string XmlNode::text() const {
    return node_ ? takeText(xmlNodeGetContent(raw(node_))) : std::string();
}
