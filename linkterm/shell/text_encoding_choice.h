#pragma once
// The terminal's text encoding, chosen in "工具" > "文字编码" (UTF-8 or GB18030) for both
// channels: the four text areas show their bytes in it and turn typed text into its bytes. The
// choice is remembered in the terminal's settings; with nothing remembered the terminal starts
// with the encoding of the user's locale.

#include "linkterm/datapath/text_encoding.h"

namespace linkterm {

// Registers the two menu items and the start step that applies the remembered choice.
void RegisterTextEncodingCommands();

// The choice with nothing remembered: GB18030 under a GB18030, GBK or GB2312 locale.
TextEncoding StartingTextEncoding();

} // namespace linkterm
