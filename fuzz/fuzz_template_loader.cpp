// Feeds arbitrary bytes to the template reader: every input must either load or be
// refused with the reader's text, without a crash, leak or read past a buffer.
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto tpl = loadTemplateXmlText(std::string_view(reinterpret_cast<const char*>(data), size));
        // Walk what was loaded the way the engine does.
        for (int i = 0; i < tpl->pageCount; ++i)
            if (TMbPage* page = tpl->page(i)) {
                std::vector<std::string> keys;
                page->listQuestionGroupNames(keys);
                page->findGroup("PNO");
            }
    } catch (const std::string&) {
    }
    return 0;
}
