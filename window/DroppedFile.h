#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The program file a drop brings: one file of this machine, taken by its name. Several files, or
// anything else, bring none, so a drop never loads a mix.
std::optional<QString> DroppedProgramName(const QMimeData *data);
