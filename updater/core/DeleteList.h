#pragma once

#include "FileOperations.h"

#include <QString>

// Deletes the files the package's delete list names, one path relative to `programFolder`
// per line in the OEM code page. Files that cannot be deleted are left; a line that reaches
// out of the folder is passed over. Every deletion is one of `operations`.
void ApplyDeleteList(const QString& listPath, const QString& programFolder, FileOperations& operations);
