#include "platform/xml/XmlDocument.h"
#include "platform/files/ReadFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <mutex>

namespace {

xmlDoc* raw(void* p) {
    return static_cast<xmlDoc*>(p);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The encoding named in the XML declaration, lower-cased; empty when none is named.
std::string declaredEncoding(std::string_view data) {
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);
    if (data.substr(0, 5) != "<?xml")
        return {};
    size_t end = data.find("?>");
    if (end == std::string_view::npos)
        return {};
    std::string_view decl = data.substr(0, end);
    size_t p = decl.find("encoding");
    if (p == std::string_view::npos)
        return {};
    p = decl.find_first_of("\"'", p);
    if (p == std::string_view::npos)
        return {};
    size_t q = decl.find(decl[p], p + 1);
    if (q == std::string_view::npos)
        return {};
    return lower(std::string(decl.substr(p + 1, q - p - 1)));
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || (n > 0 && i + n >= s.size()))
            return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += n + 1;
    }
    return true;
}

} // namespace

XmlDocument::XmlDocument() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

XmlDocument::~XmlDocument() {
    reset();
}

void XmlDocument::reset() {
    if (doc_)
        xmlFreeDoc(raw(doc_));
    doc_ = nullptr;
}

bool XmlDocument::load(const std::filesystem::path& path) {
    reset();
    std::string data;
    if (!readRegularFile(path.string(), data)) {
        error_ = "cannot read " + path.string();
        return false;
    }
    return parse(data, path.string().c_str());
}

bool XmlDocument::loadMemory(std::string_view data) {
    reset();
    return parse(data, "memory");
}

bool XmlDocument::parse(std::string_view data, const char* url) {
    error_.clear();
    // Files from the Windows side name GB2312 or GBK; GB18030 is the superset of both and
    // also reads the characters such files carry beyond their declared set. A file that
    // names nothing and is not UTF-8 is read the same way.
    std::string enc = declaredEncoding(data);
    const char* override = nullptr;
    if (enc == "gb2312" || enc == "gbk" || enc == "gb18030" || enc == "cp936" || enc == "euc-cn" ||
        enc == "x-gbk")
        override = "GB18030";
    else if (enc.empty() && !isValidUtf8(data))
        override = "GB18030";

    if (data.size() > 0x7fffffff) {
        error_ = "file too large";
        return false;
    }
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        error_ = "cannot create the XML parser";
        return false;
    }
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, data.data(), static_cast<int>(data.size()), url, override, options);
    if (!doc) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        error_ = err && err->message ? err->message : "not well-formed";
        while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' '))
            error_.pop_back();
    }
    xmlFreeParserCtxt(ctxt);
    if (!doc)
        return false;
    // Entities declared in a DTD would be expanded inside attribute values; the files we
    // read never carry one, so a document that does is refused whole.
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        error_ = "document type declarations are not accepted";
        return false;
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        error_ = "no root element";
        return false;
    }
    doc_ = doc;
    return true;
}

XmlNode XmlDocument::root() const {
    return doc_ ? XmlNode(xmlDocGetRootElement(raw(doc_))) : XmlNode();
}
