/*
 * Gives GoogleTest PrintTo overloads, which it finds by argument-dependent lookup, so each has to
 * stay in the namespace of its type.
 */
#pragma once
// Readable GoogleTest output for the module's values.

#include "thermocfg/module/fields.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace thermocfg {

inline void PrintTo(const FieldUpdate& u, std::ostream* os) {
    *os << "{field " << static_cast<int>(u.field) << ", ";
    // Only the member that belongs to the kind is printed.
    switch (u.kind) {
    case FieldUpdate::Kind::Text:
        *os << "text \"" << u.text.toStdString() << '"';
        break;
    case FieldUpdate::Kind::ListIndex:
        *os << "index " << u.index;
        break;
    // An invalid colour stands for the button face, so it has no name to print.
    case FieldUpdate::Kind::Colour:
        *os << "colour " << (u.colour.isValid() ? u.colour.name().toStdString() : "button face");
        break;
    }
    *os << '}';
}

} // namespace thermocfg
