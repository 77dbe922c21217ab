#pragma once

#include <string>

#include "toolkit/ui_object.h"

// The object a path names ("/", "/Window/child/[3]//name"), or null with `error` set. The first
// name is an open window (by its window name) or an object under the UI root; "//name" finds a
// descendant at any depth; "[k]" is the k-th item of a list or child of a component.
toolkit::UiObject* ResolveUiPath(const std::string& path, std::string& error);
