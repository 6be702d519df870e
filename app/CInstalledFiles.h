// A work screen that reads the subject's local template or cut-definition file: the main frame
// tells it when the operator has installed a new one, so that it reloads it at once.
#pragma once

class CInstalledFiles {
public:
    virtual ~CInstalledFiles() = default;
    virtual void TemplateInstalled() {}
    virtual void CutDefinitionInstalled() {}
};
