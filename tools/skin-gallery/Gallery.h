#pragma once

#include <QString>

// Writes one PNG per control into `folder`; false when a file cannot be written.
bool RenderGallery(const QString& folder);
