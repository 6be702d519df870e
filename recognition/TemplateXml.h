// Reading answer-sheet templates (".mb" files, XML) into a TMbTemplate.
//
// Failures are thrown as a std::string: "error parse MB XML tree" for a file that is
// missing, not well-formed or breaks the format or one of the template's limits
// (more than 15 pages, a slot index out of range, an over-long text, a mark image
// longer than its pixel buffer, a piece before the first page); "error create XML
// Parser Object" when no XML parser can be created. No partial template reaches the
// caller.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class TMbTemplate;
class XmlNode;

inline constexpr const char* kTemplateParseError = "error parse MB XML tree";
inline constexpr const char* kTemplateParserError = "error create XML Parser Object";

// The entry the screens call when a subject is chosen.
std::unique_ptr<TMbTemplate> loadTemplateFile(const std::filesystem::path& path);
std::unique_ptr<TMbTemplate> loadTemplateXml(const std::filesystem::path& path);
// The same from a text already in memory.
std::unique_ptr<TMbTemplate> loadTemplateXmlText(std::string_view xml);

// Reads one node and everything below it into the template: 0 read, 1 an element
// the format does not know (skipped with its content), -1 failure.
int parseTemplateXml(TMbTemplate* tpl, const XmlNode& node);
