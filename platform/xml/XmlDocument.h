// A minimal read-only XML document on libxml2. DTDs are neither loaded nor accepted,
// entities are never expanded and nothing is fetched over the network: a template
// file is plain elements and attributes, and anything more is refused at load.
#pragma once

#include "platform/xml/XmlNode.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replace the content with the file's; false (and no root) when the file is
    // missing, not well-formed or carries a document type declaration.
    bool load(const std::filesystem::path& path);
    bool loadMemory(std::string_view data);

    // The document element; an empty node when nothing is loaded.
    XmlNode root() const;
    // Why the last load failed, for logs and tests.
    const std::string& error() const { return error_; }
    // The last load failed before reading anything: no parser could be created.
    bool noParser() const { return noParser_; }

private:
    bool parse(std::string_view data, const char* url);
    void reset();

    void* doc_ = nullptr;
    std::string error_;
    bool noParser_ = false;
};
