#pragma once
// The program's resources as data: the bar window's dialog template, the version block and the
// icons (there are none). Backends build the window from the template; a resource script for the
// desktop platform can be generated from, or checked against, the same values.

#include <span>

#include "platform/dialog_template.h"
#include "platform/win_types.h"

extern const lk::DialogTemplate kLarkspurDialogTemplate;

struct VersionResource {
    lk::WORD language = 0;
    lk::WORD codePage = 0;
    const char* fileVersion = "";
    const char* productVersion = "";
    const char* fileDescription = "";
    const char* productName = "";
    const char* internalName = "";
    const char* originalFilename = "";
};

extern const VersionResource kVersionResource;

// Ids of the program's icon resources: none, so every icon load gives null.
extern const std::span<const lk::WORD> kIconResources;
