// One node of a loaded XmlDocument: a non-owning handle that stays valid while the
// document lives. Texts are UTF-8 whatever the file was written in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct XmlAttribute {
    std::string name;
    std::string value;
};

class XmlNode {
public:
    enum class Kind { None, Element, Text, Comment, Other };

    XmlNode() = default;
    explicit XmlNode(void* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    Kind kind() const;
    bool isElement() const { return kind() == Kind::Element; }

    // Element name; "#text", "#comment" and the like for the other kinds.
    std::string name() const;
    // Attributes in document order; empty for anything but an element.
    std::vector<XmlAttribute> attributes() const;
    // Value of the first attribute whose name matches without regard to ASCII case.
    std::optional<std::string> attribute(std::string_view name) const;
    // Child nodes in document order. Text nodes of whitespace only (the indentation
    // between elements) are left out; every other node, comments included, is kept.
    std::vector<XmlNode> children() const;
    // The text content of the node and everything below it.
    std::string text() const;

private:
    void* node_ = nullptr;
};
