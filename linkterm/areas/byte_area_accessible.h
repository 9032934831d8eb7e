#pragma once
// What a receive area shows, for assistive technologies: its text, read-only, through the
// accessibility text interface, exactly as drawn (characters, marks as their two characters, the
// note that older data was dropped as the first line). The text is built when it is asked for
// and kept until the area changes, so appends never pay for it.

namespace linkterm {

// Makes the accessibility framework use this interface for every byte area (once per process).
void InstallByteAreaAccessibility();

} // namespace linkterm
