/*
 * Holds the help text in English and Chinese and returns the one for the user's language. Both are
 * fixed literals, so the commands, ranges, defaults and exit codes in them are not derived from
 * the parser or from constants: a change there has to be made here by hand, in both languages.
 * RunTool prints the result as a single PrintOut call when help is asked for, and ends with
 * kExitOk.
 */
#include "tools/tq4802ctl/ctl_options.h"

namespace tq4802ctl {

namespace {

// A raw string: line breaks and spaces reach the user as typed, a backslash would be literal, and
// a closing parenthesis directly followed by a double quote would end the text early. It starts
// right after the opening parenthesis and ends without a line break, so no blank line is added at
// either end. Some numbers mirror code or the register width: the 5 s connect time is
// kModbusTcpConnectTimeMs (5000) of Session, and an offset counted in tenths in a signed 16-bit
// word runs from -32768 to 32767, hence -3276.8..3276.7.
const char* const kEnglish = R"(Usage: tq4802ctl [OPTION...] COMMAND [ARGUMENT...]
The TQ4802 temperature transmitter from the command line (Modbus-RTU over a serial port,
or Modbus TCP through a gateway).

Commands:
  read [NAME...]          every value the module gives, or the named ones
  write NAME=VALUE...     write values, each read back and compared
  dump FILE               the module's configuration as a JSON document (- for stdout)
  load FILE               write what differs from FILE, read everything back (- for stdin)
  scan                    look for a module on COM1..COM16 (or --port) at every rate
  watch                   channel temperatures and inputs, one line per interval, until Ctrl+C
  restart                 restart the module (RestartGuard of thermocfg.ini)
  reset                   reset the communication parameters to 9600 8N1, station 1
                          (within 2 s after power-up; ResetGuard of thermocfg.ini)

Options:
  --port COMn|DEVICE      serial port (default: the one thermocfg remembers)
  --port rfc2217://HOST:PORT  a device server's serial port (the rate goes to its line)
  --port tcp://HOST:PORT  a device server's port as raw bytes (its line is set on the server;
                          no scan)
  --port modbus-tcp://HOST[:PORT]  a Modbus TCP gateway (port 502; unit id = --station)
                          several --port (or --station): every module, ports in parallel,
                          one line per module; the n-th --station goes with the n-th --port
  --baud RATE             PC rate: 300 ... 115200 (default: thermocfg's, else 9600)
  --line 8N1|8O1|8E1|8N2|8O2|8E2  PC framing (default 8N1)
  --station N             module station 0..247 (default 1; 0 = broadcast)
  --broadcast             allow writes to station 0 (every module on the line)
  --timeout MS            answer time (default 500 ms plus line time; for modbus-tcp://
                          also the connect time, name resolution included, default 5 s)
  --json                  JSON on standard output
  --dry-run               load: show the requests, send no write
  --interval MS           watch: time between lines (default 1000)
  --csv                   watch: comma-separated lines with a header
  --count N               watch: end after N lines
  --all                   scan: go on after the first answer
  -h, --help              this text
  --version               the tool's version

Names: chN.temp chN.resistance chN.type chN.k chN.b chN.offset chN.enable (N = 1..4),
       module.temp id inputs station baud parity stopbits
Values: type PT100 PT1000 K J R S T E B N +-100mV RES NTC; enable on|off; k, b 0..65535;
        offset -3276.8..3276.7 (tenths); station 0..247; baud 1200..115200 (not 43000);
        parity none|odd|even; stopbits 1|1.5|2

Exit status: 0 success, 1 a refused value or a read-back mismatch, 2 usage,
             3 no answer or a port error; several modules: 1 when any failed.
See tq4802ctl(1).)";

// Same order of sections and entries as the English text, which makes the two easy to compare
// after an edit. Command words, option names and value names stay untranslated because they are
// what the user types; only placeholders and explanations differ, and enable also lists its
// Chinese words. Chinese characters usually fill two terminal columns, so the explanations are
// lined up by display width, not by character count.
const char* const kChinese = R"(用法: tq4802ctl [选项...] 命令 [参数...]
在命令行上读写 TQ4802 温度变送模块 (串口 Modbus-RTU，或经网关的 Modbus TCP)。

命令:
  read [名称...]          读取模块的全部值，或指定的值
  write 名称=值...        写入并逐个读回核对
  dump 文件               把模块配置保存为 JSON 文档 (- 为标准输出)
  load 文件               写入与文件不同的值，并全部读回核对 (- 为标准输入)
  scan                    在 COM1..COM16 (或 --port) 上以各波特率查找模块
  watch                   每个间隔输出一行各通道温度和开关量输入，按 Ctrl+C 结束
  restart                 重启模块 (thermocfg.ini 中的 RestartGuard)
  reset                   通信参数复位为 9600 8N1、站地址 1
                          (上电 2 秒内有效；thermocfg.ini 中的 ResetGuard)

选项:
  --port COMn|设备        串口 (默认: thermocfg 记住的串口)
  --port rfc2217://主机:端口  设备服务器的串口 (波特率等设置传给其串口线路)
  --port tcp://主机:端口  设备服务器的纯数据端口 (线路参数在服务器上设置；不可 scan)
  --port modbus-tcp://主机[:端口]  Modbus TCP 网关 (默认端口 502；单元号 = --station)
                          多个 --port (或 --station): 逐个模块，各端口并行，每个模块一行；
                          第 n 个 --station 对应第 n 个 --port
  --baud 波特率           PC 端波特率 300 ... 115200 (默认: thermocfg 的，否则 9600)
  --line 8N1|8O1|8E1|8N2|8O2|8E2  PC 端帧格式 (默认 8N1)
  --station N             模块站地址 0..247 (默认 1；0 为广播)
  --broadcast             允许向站地址 0 (线上所有模块) 写入
  --timeout 毫秒          应答等待时间 (默认 500 ms 加线路时间；对 modbus-tcp:// 也是
                          连接时间，含主机名解析，默认 5 秒)
  --json                  以 JSON 输出
  --dry-run               load: 只显示请求，不写入
  --interval 毫秒         watch: 行间隔 (默认 1000)
  --csv                   watch: 带表头的逗号分隔输出
  --count N               watch: 输出 N 行后结束
  --all                   scan: 收到应答后继续查找
  -h, --help              显示本帮助
  --version               显示版本

名称: chN.temp chN.resistance chN.type chN.k chN.b chN.offset chN.enable (N = 1..4),
      module.temp id inputs station baud parity stopbits
取值: type PT100 PT1000 K J R S T E B N +-100mV RES NTC; enable on|off (开启|关闭);
      k、b 0..65535; offset -3276.8..3276.7 (0.1 为单位); station 0..247;
      baud 1200..115200 (不含 43000); parity none|odd|even; stopbits 1|1.5|2

退出码: 0 成功，1 数值被拒绝或读回不一致，2 用法错误，3 无应答或串口错误；
        多个模块: 任一失败为 1。
详见 tq4802ctl(1)。)";

} // namespace

// Any language other than Chinese gets the English text. The literals are narrow strings decoded
// as UTF-8, so the compiler must store them as UTF-8 too; with another execution character set the
// Chinese text would come out garbled, while the plain ASCII English one would hardly show it.
QString UsageText(Language language) {
    return QString::fromUtf8(language == Language::Chinese ? kChinese : kEnglish);
}

} // namespace tq4802ctl
