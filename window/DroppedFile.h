#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The program file a drop brings: one local file, taken by its name. Several files, or
// anything that is not a local file, bring none, so a drop never loads a mix.
std::optional<QString> DroppedProgramName(const QMimeData *data);
