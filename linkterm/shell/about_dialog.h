#pragma once
// The About dialog 111: the picture 114, the company name and the web address; "确定" (1183)
// or Esc close it with the result 2.

class QWidget;

namespace linkterm {

inline constexpr int kAboutOkButton = 1183;
extern const char* const kCompanyName;
extern const char* const kCompanyWebAddress;

int RunAboutDialog(QWidget* owner); // modal; returns 2
void RegisterAboutCommand();        // menu "关于" (40006)

} // namespace linkterm
