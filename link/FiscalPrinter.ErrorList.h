/*
 * Ties each numeric device code to a global text variable through a table of pointers, and
 * declares the functions that turn a code into a message or an exception. A lookup goes from code
 * to row to variable and reads whatever text the variable holds at that moment; the result is a
 * QString by value, so a message already built keeps its old language after a later translation. A
 * new code touches three places that must agree: a text declaration here, a row at its sorted
 * place in the table, and the row count. FormatMessage takes its arguments as text only, so a
 * number meant for "%d" has to be converted first.
 */
#pragma once

#include "Common.Exception.h"

#include <QString>
#include <array>
#include <initializer_list>

// Device error codes and their messages. A device reports a failed command by a numeric code, which the
// request layer reads with the last-error query and turns into EFiscalPrinterError through this table.

// One row of the table: the code and the message variable it shows. The row refers to the variable, not to a
// copy, so a translation of the variable changes what the table yields.
struct TErrorData {
    // The sort key of the table: a new row goes between its numeric neighbours, not at the end, or
    // the ascending order is lost.
    int ErrorCode;
    // Not owned; it must point at a variable that lives as long as the table, which the globals
    // below do. The pointee is const here, so the table cannot change a text, while the variable
    // itself stays assignable. The address is valid from program start, but the string behind it
    // is constructed during static initialisation, so another file's global initialiser should not
    // read texts through the table.
    const QString *Message;
};

// Equals the number of rstrStdError declarations below: 58 + 5 + 10 + 4 + 2 + 141 + 33 + 1 = 254.
// It is part of the array's type, so one row too many does not compile. One row too few does
// compile: the last element is then zero-filled, with code 0 and a null Message, which breaks the
// ascending order and leaves a row without text.
constexpr int STD_ERRORS_COUNT = 254;

// A device error: the message names the code's text.
HALVOR_DECLARE_EXCEPTION(EFiscalPrinterError, Exception);

// The table, in ascending code order. Position 0 holds the first row.
extern const std::array<TErrorData, STD_ERRORS_COUNT> StdErrors;

// Fills the "%s" and "%d" placeholders of a message text, in order, with the given texts ("%%" gives "%").
// Message texts can be rewritten by the translator from a dictionary file, so a placeholder without an
// argument becomes empty and a surplus argument is dropped instead of reading past the arguments.
QString FormatMessage(const QString &Format, std::initializer_list<QString> Args);

// The code's text followed by a blank and the code in brackets; for an unknown code rstrUnknownError.
QString GetStdErrorMessage(int ErrorCode);

// Raises EFiscalPrinterError for the code; never returns.
[[noreturn]] void RaiseDeviceErrorException(int ErrorCode);

// This text and the next are not numbered and are not part of the 254. All the texts are non-const
// so that they can be reassigned at run time; QString does not synchronise that, so no other
// thread may read a text while it is being replaced.
extern QString rstrUnknownError;
extern QString rstrDeviceError;

// First run, 0001 to 0058 without a gap. There is no 0000, so even here the suffix is not a
// zero-based position: 0001 is the first declaration. The leading zeros belong to the name only.
// Written as an int literal, 0010 is octal and means 8, and 0080 does not compile, so codes must
// be written without them.
extern QString rstrStdError0001;
extern QString rstrStdError0002;
extern QString rstrStdError0003;
extern QString rstrStdError0004;
extern QString rstrStdError0005;
extern QString rstrStdError0006;
extern QString rstrStdError0007;
extern QString rstrStdError0008;
extern QString rstrStdError0009;
extern QString rstrStdError0010;
extern QString rstrStdError0011;
extern QString rstrStdError0012;
extern QString rstrStdError0013;
extern QString rstrStdError0014;
extern QString rstrStdError0015;
extern QString rstrStdError0016;
extern QString rstrStdError0017;
extern QString rstrStdError0018;
extern QString rstrStdError0019;
extern QString rstrStdError0020;
extern QString rstrStdError0021;
extern QString rstrStdError0022;
extern QString rstrStdError0023;
extern QString rstrStdError0024;
extern QString rstrStdError0025;
extern QString rstrStdError0026;
extern QString rstrStdError0027;
extern QString rstrStdError0028;
extern QString rstrStdError0029;
extern QString rstrStdError0030;
extern QString rstrStdError0031;
extern QString rstrStdError0032;
extern QString rstrStdError0033;
extern QString rstrStdError0034;
extern QString rstrStdError0035;
extern QString rstrStdError0036;
extern QString rstrStdError0037;
extern QString rstrStdError0038;
extern QString rstrStdError0039;
extern QString rstrStdError0040;
extern QString rstrStdError0041;
extern QString rstrStdError0042;
extern QString rstrStdError0043;
extern QString rstrStdError0044;
extern QString rstrStdError0045;
extern QString rstrStdError0046;
extern QString rstrStdError0047;
extern QString rstrStdError0048;
extern QString rstrStdError0049;
extern QString rstrStdError0050;
extern QString rstrStdError0051;
extern QString rstrStdError0052;
extern QString rstrStdError0053;
extern QString rstrStdError0054;
extern QString rstrStdError0055;
extern QString rstrStdError0056;
extern QString rstrStdError0057;
extern QString rstrStdError0058;
// The suffix jumps from 0058 to 0080, so from here on it is far from the place in the list: 0080
// is the 59th declaration, 0084 the 63rd.
extern QString rstrStdError0080;
extern QString rstrStdError0081;
extern QString rstrStdError0082;
extern QString rstrStdError0083;
extern QString rstrStdError0084;
// Ten texts, the 64th to the 73rd declaration; 0085 to 0089 have none.
extern QString rstrStdError0090;
extern QString rstrStdError0091;
extern QString rstrStdError0092;
extern QString rstrStdError0093;
extern QString rstrStdError0094;
extern QString rstrStdError0095;
extern QString rstrStdError0096;
extern QString rstrStdError0097;
extern QString rstrStdError0098;
extern QString rstrStdError0099;
// Four texts, the 74th to the 77th declaration.
extern QString rstrStdError0500;
extern QString rstrStdError0501;
extern QString rstrStdError0502;
extern QString rstrStdError0503;
// These two run on into 1000 without a gap, which makes 0998 to 1140 the longest unbroken stretch,
// with 143 texts.
extern QString rstrStdError0998;
extern QString rstrStdError0999;
// Within this run the place can be calculated: 1000 + k is declaration 80 + k, so 1100 is the
// 180th and 1140 the 220th.
extern QString rstrStdError1000;
extern QString rstrStdError1001;
extern QString rstrStdError1002;
extern QString rstrStdError1003;
extern QString rstrStdError1004;
extern QString rstrStdError1005;
extern QString rstrStdError1006;
extern QString rstrStdError1007;
extern QString rstrStdError1008;
extern QString rstrStdError1009;
extern QString rstrStdError1010;
extern QString rstrStdError1011;
extern QString rstrStdError1012;
extern QString rstrStdError1013;
extern QString rstrStdError1014;
extern QString rstrStdError1015;
extern QString rstrStdError1016;
extern QString rstrStdError1017;
extern QString rstrStdError1018;
extern QString rstrStdError1019;
extern QString rstrStdError1020;
extern QString rstrStdError1021;
extern QString rstrStdError1022;
extern QString rstrStdError1023;
extern QString rstrStdError1024;
extern QString rstrStdError1025;
extern QString rstrStdError1026;
extern QString rstrStdError1027;
extern QString rstrStdError1028;
extern QString rstrStdError1029;
extern QString rstrStdError1030;
extern QString rstrStdError1031;
extern QString rstrStdError1032;
extern QString rstrStdError1033;
extern QString rstrStdError1034;
extern QString rstrStdError1035;
extern QString rstrStdError1036;
extern QString rstrStdError1037;
extern QString rstrStdError1038;
extern QString rstrStdError1039;
extern QString rstrStdError1040;
extern QString rstrStdError1041;
extern QString rstrStdError1042;
extern QString rstrStdError1043;
extern QString rstrStdError1044;
extern QString rstrStdError1045;
extern QString rstrStdError1046;
extern QString rstrStdError1047;
extern QString rstrStdError1048;
extern QString rstrStdError1049;
extern QString rstrStdError1050;
extern QString rstrStdError1051;
extern QString rstrStdError1052;
extern QString rstrStdError1053;
extern QString rstrStdError1054;
extern QString rstrStdError1055;
extern QString rstrStdError1056;
extern QString rstrStdError1057;
extern QString rstrStdError1058;
extern QString rstrStdError1059;
extern QString rstrStdError1060;
extern QString rstrStdError1061;
extern QString rstrStdError1062;
extern QString rstrStdError1063;
extern QString rstrStdError1064;
extern QString rstrStdError1065;
extern QString rstrStdError1066;
extern QString rstrStdError1067;
extern QString rstrStdError1068;
extern QString rstrStdError1069;
extern QString rstrStdError1070;
extern QString rstrStdError1071;
extern QString rstrStdError1072;
extern QString rstrStdError1073;
extern QString rstrStdError1074;
extern QString rstrStdError1075;
extern QString rstrStdError1076;
extern QString rstrStdError1077;
extern QString rstrStdError1078;
extern QString rstrStdError1079;
extern QString rstrStdError1080;
extern QString rstrStdError1081;
extern QString rstrStdError1082;
extern QString rstrStdError1083;
extern QString rstrStdError1084;
extern QString rstrStdError1085;
extern QString rstrStdError1086;
extern QString rstrStdError1087;
extern QString rstrStdError1088;
extern QString rstrStdError1089;
extern QString rstrStdError1090;
extern QString rstrStdError1091;
extern QString rstrStdError1092;
extern QString rstrStdError1093;
extern QString rstrStdError1094;
extern QString rstrStdError1095;
extern QString rstrStdError1096;
extern QString rstrStdError1097;
extern QString rstrStdError1098;
extern QString rstrStdError1099;
extern QString rstrStdError1100;
extern QString rstrStdError1101;
extern QString rstrStdError1102;
extern QString rstrStdError1103;
extern QString rstrStdError1104;
extern QString rstrStdError1105;
extern QString rstrStdError1106;
extern QString rstrStdError1107;
extern QString rstrStdError1108;
extern QString rstrStdError1109;
extern QString rstrStdError1110;
extern QString rstrStdError1111;
extern QString rstrStdError1112;
extern QString rstrStdError1113;
extern QString rstrStdError1114;
extern QString rstrStdError1115;
extern QString rstrStdError1116;
extern QString rstrStdError1117;
extern QString rstrStdError1118;
extern QString rstrStdError1119;
extern QString rstrStdError1120;
extern QString rstrStdError1121;
extern QString rstrStdError1122;
extern QString rstrStdError1123;
extern QString rstrStdError1124;
extern QString rstrStdError1125;
extern QString rstrStdError1126;
extern QString rstrStdError1127;
extern QString rstrStdError1128;
extern QString rstrStdError1129;
extern QString rstrStdError1130;
extern QString rstrStdError1131;
extern QString rstrStdError1132;
extern QString rstrStdError1133;
extern QString rstrStdError1134;
extern QString rstrStdError1135;
extern QString rstrStdError1136;
extern QString rstrStdError1137;
extern QString rstrStdError1138;
extern QString rstrStdError1139;
extern QString rstrStdError1140;
// Declarations 221 to 253. The numbers 1141 to 1499 have no text here, so a code in that gap needs
// its own declaration and row before it can have a message of its own.
extern QString rstrStdError1500;
extern QString rstrStdError1501;
extern QString rstrStdError1502;
extern QString rstrStdError1503;
extern QString rstrStdError1504;
extern QString rstrStdError1505;
extern QString rstrStdError1506;
extern QString rstrStdError1507;
extern QString rstrStdError1508;
extern QString rstrStdError1509;
extern QString rstrStdError1510;
extern QString rstrStdError1511;
extern QString rstrStdError1512;
extern QString rstrStdError1513;
extern QString rstrStdError1514;
extern QString rstrStdError1515;
extern QString rstrStdError1516;
extern QString rstrStdError1517;
extern QString rstrStdError1518;
extern QString rstrStdError1519;
extern QString rstrStdError1520;
extern QString rstrStdError1521;
extern QString rstrStdError1522;
extern QString rstrStdError1523;
extern QString rstrStdError1524;
extern QString rstrStdError1525;
extern QString rstrStdError1526;
extern QString rstrStdError1527;
extern QString rstrStdError1528;
extern QString rstrStdError1529;
extern QString rstrStdError1530;
extern QString rstrStdError1531;
extern QString rstrStdError1532;
// The 254th and last declaration, which closes the tally. Texts for numbers between 1532 and 9999
// belong above it, to keep this list in the same order as the table.
extern QString rstrStdError9999;
