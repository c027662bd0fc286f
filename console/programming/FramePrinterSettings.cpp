/*
 * Lets a technician read, edit, mark, send, save and load numbered printer parameters in a grid of
 * three columns. The grid text is the shared state: column 0 holds "number: label", column 1 a
 * mark byte and column 2 the value, and the number is parsed back out of column 0 wherever a row
 * must be matched to its option. Free functions convert between those cells, packets, answers and
 * parameter files. TPrinterSettingsFrameSpec ties them to the form, and the frame adds editors,
 * check marks, search and file dialogs. An open editor must be closed through HideEditors before
 * the state is replaced or saved.
 */
#include "FramePrinterSettings.h"

#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Secrets.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "LinkServices.h"
#include "MessageBoxes.h"
#include "PaymentGridDelegate.h"
#include "Translation.h"
#include "TranslationDictionary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace console {

QString rstrNothingToSend = QStringLiteral("Nie zaznaczono żadnych parametrów do wysłania.");
// Works in both directions: ParsePrinterSettings formats an unknown list position with it, and
// OutOfRangeNumber takes the number out again by the text around the placeholder. A wording
// without the placeholder could no longer be turned back into a number for sending.
QString rstrOutOfRangeValue = QStringLiteral("%s - < poza zakresem >");
// ProcessAnswer picks this form for exactly one parameter number and the plural below for more.
QString rstrOutOfRangeOne = QStringLiteral("Parametr %s ma wartość poza zakresem.");
QString rstrOutOfRangeMany = QStringLiteral("Parametry %s mają wartości poza zakresem.");
QString rstrOutOfRangeCaption = QStringLiteral("Ostrzeżenie");
// Takes the joined numbers of marked parameters whose text is neither a list item nor an
// out-of-range number, for example "13, 26".
QString rstrUnmatchedListValues =
    QStringLiteral("Wartości parametrów %s nie ma na ich listach. Popraw je albo odznacz te parametry.");
QString rstrPrinterSettingsSaveFailed = QStringLiteral("Zapis parametrów pracy drukarki nie powiódł się...");
QString rstrPrinterSettingsLoadFailed = QStringLiteral("Odczyt parametrów pracy drukarki nie powiódł się...");

namespace {

// One parameter as plain literals. Label and Info are UTF-8 and are decoded in PrinterOptions. The
// rows must stay in ascending Index order because FindPrinterOption searches by halves; gaps such
// as the one between 108 and 111 are fine. A row with an empty Label, such as 78, stays findable
// by number but gets no line in the grid.
struct TOptionRow {
    int Index;
    const char *EditorClass, *Label, *Info, *Default;
};

// Number, editor kind, label, items (CR LF between them) or hint, default. The en dash and the hyphen of the
// item texts differ from list to list on purpose: cells, parameter files and the send path compare them.
const TOptionRow OptionRows[] = {
    {0, "TEdit", "Autowyłączanie",
     "Czas od 0 s do 999 s, po jakim bezczynne urządzenie automatycznie wyłączy się", "999"},
    {1, "TEdit", "Autowygaszanie",
     "Czas od 0 s do 999 s, po jakim bezczynne urządzenie automatycznie wygasi się", "999"},
    {2, "TComboBox", "Kontrast wydruku",
     "0 (minimalny)\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9 (maksymalny)", "9"},
    {3, "TComboBox", "Drukowanie linii podkreśleń", "0 – Wszystkie\r\n1 – Tylko podsumy\r\n2 – Żadne", "0"},
    {4, "TComboBox", "Kontrola komunikacji", "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak", "0"},
    {5, "TComboBox", "Protokół komunikacyjny",
     "0 – QUELMAR zgodny\r\n1 – QUELMAR\r\n2 – XML\r\n3 – ELZAB STX", "0"},
    {6, "TComboBox", "Źródło linii dodatkowych", "0 – Stopka\r\n1 – Nagłówek", "0"},
    {7, "TComboBox", "Linie dodatkowe na paragonie", "0 – Brak\r\n1 – Stałe", "0"},
    {8, "TComboBox", "Linia numeru systemowego paragonu",
     "0 – Brak\r\n1 – Pierwsza\r\n2 – Druga\r\n3 – Trzecia\r\n4 – Czwarta\r\n5 – Piąta\r\n6 – Ostatnia", "0"},
    {9, "TComboBox", "Nazwa odsyłana",
     "0 – oryginalna\r\n1 – VIREO\r\n2 – EGRET\r\n3 – PLOVER\r\n4 – SMEW\r\n5 – HERON\r\n6 – HALVOR\r\n7 – "
     "definiowana",
     "0"},
    {10, "TComboBox", "Format odsyłanego numeru unikatowego (X – litery, # -cyfry)",
     "0 – XXX##########\r\n1 – XXX########\r\n2 – XX########. ", "0"},
    {11, "TComboBox", "Buforowanie paragonu", "0 – Nie\r\n1 – Tak", "0"},
    {12, "TComboBox", "Czujnik zwijania", "0 – Włączony\r\n1 – Wyłączony", "0"},
    {13, "TComboBox", "Prędkość PC1",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "3"},
    {14, "TComboBox", "Prędkość AUX1",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "3"},
    {15, "TComboBox", "Prędkość AUX2",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "3"},
    {16, "TComboBox", "Prędkość PC2",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "3"},
    {17, "TComboBox", "Kontrola komunikacji PC1", "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak", "0"},
    {18, "TComboBox", "Kontrola komunikacji AUX1", "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak", "0"},
    {19, "TComboBox", "Kontrola komunikacji PC2", "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak", "0"},
    {20, "TComboBox", "Kontrola komunikacji AUX2", "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak", "0"},
    {21, "TComboBox", "Logowanie transmisji COM1", "0 – Tak\r\n1 – Nie", "1"},
    {22, "TComboBox", "Logowanie transmisji COM2", "0 – Tak\r\n1 – Nie", "1"},
    {23, "TComboBox", "Logowanie transmisji COM3", "0 – Tak\r\n1 – Nie", "1"},
    {24, "TComboBox", "Logowanie transmisji COM4", "0 – Tak\r\n1 – Nie", "1"},
    {25, "TComboBox", "Logowanie transmisji COM5", "0 – Tak\r\n1 – Nie", "1"},
    {26, "TComboBox", "Konfiguracja portów (mapowanie)",
     "1 - PC  PP1 PP2  –  PC2\r\n2 - PC2 PP1 PP2  –  PC1\r\n3 -  –  PP1 PP2 PC  PC2\r\n4 - PC  PC2 PP1 PP2  "
     "- \r\n5 - PC2 PC  PP1 PP2  - ",
     "0"},
    {27, "TComboBox", "Wybudzanie urządzenia z portu komunikacyjnego",
     "0 - Wyłączone\r\n1 – Wybudzanie z COM2 i COM3", "0"},
    {28, "TComboBox", "Kontrola logowania kasjerów", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {29, "TEdit", "Kalibracja zegara drukarki", "Od -36000 do 36000 (tylko Godwit)", "0"},
    {30, "TEdit", "Kontrast wyświetlacza", "Od 60 do 72", "60"},
    {31, "TComboBox", "Opcje wydruku faktury",
     "0 - Brak komunikatu o wydruku kopii\r\n1 – Komunikat o wydruku kopii", "1"},
    {32, "TEdit", "Wysokość kodu kreskowego w paragonie", "Od 0 do 255. Wartość domyślna - 40", "40"},
    {33, "TEdit", "Wysokość pozostałych kodów kreskowych", "Od 0 do 255. Wartość domyślna - 100", "100"},
    {34, "TComboBox", "Typ czcionki na wydrukach", "0 – Zwykła\r\n1 – Cienka", "0"},
    {35, "TComboBox", "Typ czcionki w tytule wydruku", "0 – Zwykła powiększona\r\n1 – Cienka powiększona",
     "0"},
    {36, "TComboBox", "Format wydruku pozycji na fakturze", "0 – Podstawowy\r\n1 – Skrócony", "0"},
    {37, "TComboBox", "Format wydruku pozycji na paragonie", "0 – Podstawowy\r\n1 – Wyrównane ceny", "0"},
    {38, "TComboBox", "Kontrola reszty w paragonie", "0 – Włączona\r\n1 – Wyłączona", "1"},
    {39, "TEdit", "Skala QRCode", "Wielkość modułu kodu QR w punktach wydruku", "4"},
    {40, "TComboBox", "Wersja QRCode",
     "0 – Automatyczna\r\n1 - 21x21\r\n2 - 25x25\r\n3 - 29x29\r\n4 - 33x33\r\n5 - 37x37\r\n6 - 41x41\r\n7 - "
     "45x45\r\n8 - 49x49\r\n9 - 53x53",
     "0"},
    {41, "TComboBox", "Poziom korekcji błędów QRCode (ECL)",
     "0 - Niski (L 7%)\r\n1 - Średni (M 15%)\r\n2 - Wysoki (Q 25%)\r\n3 - Bardzo wysoki (H 30%)", "3"},
    {42, "TComboBox", "Połączenie portu COM1",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "1"},
    {43, "TComboBox", "Połączenie portu COM2",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {44, "TComboBox", "Połączenie portu COM3",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {45, "TComboBox", "Połączenie portu COM4",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {46, "TComboBox", "Połączenie portu COM5",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {47, "TComboBox", "Połączenie portu COM6",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {48, "TEdit", "Numer portu TCP/IP dla PC", "Numer portu od 1 do 65535", "6001"},
    {49, "TEdit", "Filtr MAC TCP/IP dla PC", "Filtr MAC w formacie XX:XX:XX:XX:XX:XX", ""},
    {50, "TEdit", "Numer portu TCP/IP dla PC2", "Numer portu od 1 do 65535", "6002"},
    {51, "TEdit", "Filtr MAC TCP/IP dla PC2", "Filtr MAC w formacie XX:XX:XX:XX:XX:XX", ""},
    {52, "TEdit", "Numer portu TCP/IP dla PP1", "Numer portu od 1 do 65535", "6003"},
    {53, "TEdit", "Filtr MAC TCP/IP dla PP1", "Filtr MAC w formacie XX:XX:XX:XX:XX:XX", ""},
    {54, "TEdit", "Numer portu TCP/IP dla PP2", "Numer portu od 1 do 65535", "6004"},
    {55, "TEdit", "Filtr MAC TCP/IP dla PP2", "Filtr MAC w formacie XX:XX:XX:XX:XX:XX", ""},
    {56, "TEdit", "Numer portu TCP/IP dla monitora wydruku", "Numer portu od 1 do 65535", "6005"},
    {57, "TEdit", "Filtr MAC TCP/IP dla monitora wydruku", "Filtr MAC w formacie XX:XX:XX:XX:XX:XX", ""},
    {58, "TComboBox", "Tryb ustawienia adresu sieciowego", "0 – Automatyczny (DHCP)\r\n1 – Ręczny", "0"},
    {59, "TEdit", "Adres IP", "Adres IP w formacie ###.###.###.###", ""},
    {60, "TEdit", "Maska podsieci", "Maska podsieci w formacie ###.###.###.###", ""},
    {61, "TEdit", "Brama domyślna", "Adres IP w formacie ###.###.###.###", ""},
    {62, "TEdit", "Serwer DNS", "Adres IP serwera DNS w formacie ###.###.###.###", ""},
    {63, "TComboBox", "Serwer HTTP", "0 – Nieaktywny\r\n1 - Aktywny", "0"},
    {64, "TComboBox", "Szerokość wydruku", "0 – 57 mm\r\n1 – 80 mm", "1"},
    {65, "TComboBox", "Czcionka", "0 – Normalna\r\n1 – Powiększona", "0"},
    {66, "TComboBox", "Tryb pracy obcinacza", "0 – Wyłączony\r\n1 – Pełne obcięcie\r\n2 – Częściowe obcięcie",
     "2"},
    {67, "TEdit", "Numer seryjny", "Numer seryjny urządzenia (tekst)", ""},
    {68, "TComboBox", "Prędkość monitora wydruku",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "3"},
    {69, "TComboBox", "Kontrola komunikacji monitora wydruku", "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak",
     "0"},
    {70, "TComboBox", "Kontrola wykonania raportu dobowego", "0 – Nie\r\n1 – Tak", "0"},
    {71, "TComboBox", "Automatyczne otwarcie szuflady", "0 – Nie\r\n1 – Tak", "0"},
    {72, "TComboBox", "Autowygaszanie - wygaś klawiaturę", "0 – Nie\r\n1 – Tak", "0"},
    {73, "TComboBox", "Autowygaszanie - wygaś wyświetlacz z włączonym zasilaczem", "0 – Nie\r\n1 – Tak", "0"},
    {74, "TComboBox", "Autowygaszanie - wygaś klawiaturę z włączonym zasilaczem", "0 – Nie\r\n1 – Tak", "0"},
    {75, "TEdit", "Hasło serwera HTTP", "Hasło (w polu widoczne jako kropki)", ""},
    {76, "TComboBox", "Stan serwera monitora wydruku", "0 – Wyłączony\r\n1 – Włączony", "0"},
    {77, "TComboBox", "Strona kodowa monitora wydruku",
     "0 - Windows 1250\r\n1 - Latin2\r\n2 - bez polskich znaków", "1"},
    {78, "TComboBox", "", "", "0"},
    {79, "TComboBox", "", "", "0"},
    {80, "TComboBox", "Wydruk przeliczenia w stopce paragonu", "0 – Brak\r\n1 – Definiowany", "1"},
    {81, "TEdit", "Wydruk przeliczenia – nazwa waluty", "Nazwa waluty drukowana w przeliczeniu, np. EUR", ""},
    {82, "TEdit", "Wydruk przeliczenia – kurs waluty",
     "Kurs waluty z precyzją 8 miejsc po przecinku. Format: ####.########", ""},
    {83, "TComboBox", "", "", "0"},
    {84, "TComboBox", "Wyświetlanie stanu akumulatora", "0 – Nie\r\n1 – Tak", "0"},
    {85, "TEdit", "Kontrast wyświetlacza", "Od 0 do 99", "99"},
    {86, "TComboBox", "", "", "0"},
    {87, "TEdit", "Intensywność podświetlenia wyświetlacza", "Od 0 do 100 [%]", "100"},
    {88, "TEdit", "Intensywność podświetlenia klawiatury", "Od 0 do 100 [%]", "100"},
    {89, "TComboBox", "", "", "0"},
    {90, "TComboBox", "", "", "0"},
    {91, "TComboBox", "Wejściowa strona kodowa dla połączenia PC",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {92, "TComboBox", "Wyjściowa strona kodowa dla połączenia PC",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {93, "TComboBox", "Wejściowa strona kodowa dla połączenia PC2",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {94, "TComboBox", "Wyjściowa strona kodowa dla połączenia PC2",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {95, "TEdit", "Numer aktywnej animacji", "Od 0 do 255", "0"},
    {96, "TComboBox", "Pokazywanie animowanej reklamy", "0 – nie\r\n1 – tak\r\n2 - wg harmonogramu", "0"},
    {97, "TComboBox", "Głośność", "0 (minimalna)\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7 (maksymalna)", "4"},
    {98, "TComboBox", "Styl wyglądu menu", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", "0"},
    {99, "TComboBox", "Oczekiwanie na potwierdzenie zmiany papieru", "0 – Nie\r\n1 – Tak", "0"},
    {100, "TComboBox", "Odsyłanie znaku DLE potwierdzającego zmianę papieru", "0 – Nie\r\n1 – Tak", "0"},
    {101, "TComboBox", "Ostrzeganie o braku przewodu komunikacyjnego", "0 – Nie\r\n1 – Tak", "0"},
    {102, "TComboBox", "Ostrzeganie o kończącym się papierze", "0 – Nie\r\n1 – Tak", "0"},
    {103, "TEdit", "Czas [s] pokazywania paragonu przed powrotem do reklamy", "Czas w sekundach", "10"},
    {104, "TComboBox", "Logowanie transmisji COM6", "0 – Tak\r\n1 – Nie", "1"},
    {105, "TEdit", "Zdefiniowana nazwa odsyłana",
     "Nazwa ta jest odsyłana przez drukarkę pod warunkiem ustawienia opcji 9 na: 7 – definiowana", ""},
    {106, "TComboBox", "Uśpienie urządzenia po raporcie dobowym", "0 – nie\r\n1 – tak", "0"},
    {107, "TComboBox", "Brak wysuwu papieru po wydruku", "0 – nie\r\n1 – tak", "0"},
    {108, "TEdit", "Aktualny adres IP", "Adres IP w formacie ###.###.###.### (tylko do odczytu)", ""},
    {111, "TEdit", "Identyfikator właściciela",
     "Identyfikator właściciela (maksymalnie 9 znaków), na podstawie którego generowane jest hasło do "
     "urządzenia.",
     ""},
    {112, "TEdit", "Graficzna stopka wydruku", "-1 - nieaktywna, wartość nieujemna - numer grafiki", "-1"},
    {113, "TComboBox", "Styl czcionki w oknie paragonu", "0 - Czcionka standardowa\r\n1 - Czcionka węższa",
     "0"},
    {114, "TComboBox", "Margines na fakturach", "0 - Nie\r\n1 - Tak", "0"},
    {115, "TComboBox", "Kontrola dostępu", "0 - Wyłączona kontrola dostępu\r\n1 - Włączona kontrola dostępu",
     "0"},
    {116, "TComboBox", "Automatyczny raport miesięczny", "0 - Nie\r\n1 - Tak", "0"},
    {117, "TComboBox", "Automatyczny raport miesięczny (podsumowanie)", "0 - Nie\r\n1 - Tak", "0"},
    {118, "TComboBox", "Anulowanie paragonu po zaniku zasilania", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {119, "TComboBox", "Odwrócenie kolorów wyświetlacza obsługi", "0 - Wyłączone\r\n1 - Włączone", "0"},
    {120, "TComboBox", "Kontrola raportu dobowego", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {121, "TComboBox", "Potwierdzenie zmiany papieru sygnałem DLE", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {122, "TComboBox", "Kontrola zmiany papieru", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {123, "TComboBox", "Blokada sprzedaży przy braku raportu dobowego", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {124, "TComboBox", "Monitor wydruku", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {125, "TComboBox", "Monitor wydruku - strona kodowa",
     "0 - Windows1250\r\n1 - Latin2\r\n2 - Brak polskich znaków", "0"},
    {126, "TComboBox", "Tryb wydruku przeliczenia waluty", "0 - Brak\r\n1 - Do zdefiniowanej waluty", "0"},
    {127, "TEdit", "Kurs waluty obcej", "Kurs waluty z precyzją 8 miejsc po przecinku. Format: ####.########",
     "1.00000000"},
    {128, "TEdit", "Nazwa waluty obcej", "Nazwa waluty (tekst do 3 znaków)", "EUR"},
    {129, "TComboBox", "Informacja o stanie zasilania", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {130, "TComboBox", "Reklama na wyświetlaczu", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {131, "TComboBox", "Wydruk podpisu cyfrowego na paragonie w trybie graficznym", "0 - Nie\r\n1 - Tak",
     "0"},
    {132, "TComboBox", "Wydruk podpisu cyfrowego na fakturze w trybie graficznym", "0 - Nie\r\n1 - Tak", "0"},
    {133, "TComboBox", "Raport dobowy bez wydruku na papierze", "0 - Nie\r\n1 - Tak", "0"},
    {134, "TComboBox", "Blokada wywołania raportu dobowego z menu", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {135, "TEdit", "Hasło na ominięcie blokady wywołania raportu dobowego z menu",
     "Liczba od 0 do 9999. Uwaga: Zera nieznaczące (poprzedzające) są ignorowane (0001 -> 1). 0 (zero) - "
     "wyłączenie hasła",
     "0"},
    {136, "TComboBox", "Blokada zmiany konfiguracji z menu drukarki", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {137, "TEdit", "Hasło na ominięcie blokady zmiany konfiguracji z menu drukarki",
     "Liczba od 0 do 9999. Uwaga: Zera nieznaczące (poprzedzające) są ignorowane (0001 -> 1). 0 (zero) - "
     "wyłączenie hasła",
     "0"},
    {138, "TComboBox", "Automatyczne ukrywanie menu drukarki", "0 - Wyłączone\r\n1 - Włączone", "0"},
    {139, "TEdit", "Czas, po którym menu zostanie ukryte",
     "Czas w sekundach od 0 do 9999. 0 - menu nie jest ukrywane", "0"},
    {140, "TComboBox", "Wydruk podpisu na raporcie dobowym w postaci graficznej",
     "0 - Wyłączony\r\n1 - Włączony", "0"},
    {141, "TCheckedComboBox", "Opcje wydruku nagłówka graficznego",
     "1 - na paragonie\r\n2 - na fakturze\r\n4 - na pozostałych", "7"},
    {142, "TComboBox", "Klient monitora wydruku", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {143, "TEdit", "Serwer monitora wydruku", "Adres IP lub nazwa hosta serwera monitora wydruku", ""},
    {144, "TEdit", "Port serwera monitora wydruku", "Numer portu od 1 do 65535", ""},
    {145, "TComboBox", "Automatyczne zamykanie okien z komunikatami", "0 - Wyłączone\r\n1 - Włączone", "0"},
    {146, "TComboBox", "Wyświetlanie komunikatów o błędach w plikach animacji",
     "0 - Wyłączone\r\n1 - Włączone", "0"},
    {147, "TComboBox", "Blokada przypadkowego wejścia do menu", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {150, "TComboBox", "WLAN", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {151, "TWLANSSIDComboBox", "SSID WLAN", "", ""},
    {152, "TEdit", "Hasło WLAN", "Hasło (w polu widoczne jako kropki)", ""},
    {153, "TComboBox", "DHCP dla WLAN", "0 - Nieaktywny\r\n1 - Aktywny", "0"},
    {154, "TEdit", "Adres IP WLAN", "Adres IP w formacie ###.###.###.###", ""},
    {155, "TEdit", "Brama domyślna WLAN", "Adres IP w formacie ###.###.###.###", ""},
    {156, "TEdit", "Maska podsieci WLAN", "Maska podsieci w formacie ###.###.###.###", ""},
    {157, "TComboBox", "BlueTooth", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {158, "TEdit", "Nazwa BlueTooth", "Nazwa urządzenia widoczna przez BlueTooth", ""},
    {159, "TEdit", "PIN BlueTooth", "Kod PIN parowania BlueTooth (cyfry)", ""},
    {160, "TComboBox", "Modem GSM", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {161, "TEdit", "Host", "Nazwa hosta, np. serwer.firma.pl", ""},
    {162, "TComboBox", "Prędkość modemu",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "3"},
    {163, "TEdit", "Nazwa użytkownika PPP", "Nazwa użytkownika połączenia PPP", ""},
    {164, "TEdit", "Hasło PPP", "Hasło (w polu widoczne jako kropki)", ""},
    {165, "TEdit", "PIN karty SIM", "Kod PIN karty SIM (cyfry)", ""},
    {166, "TEdit", "Numer dial up", "Numer wybierany dla połączenia dial up, np. *99#", ""},
    {167, "TEdit", "Nazwa APN", "Nazwa punktu dostępu (APN) operatora, np. internet", ""},
    {168, "TComboBox", "Odwrócenie kolorów wyświetlacza klienta", "0 - Wyłączone\r\n1 - Włączone", "0"},
    {169, "TEdit", "Uśpienie urządzenia", "Czas od 0 s do 9999 s, po jakim bezczynne urządzenie uśpi się",
     "9999"},
    {170, "TComboBox", "Wybudzenie urządzenia", "0 - Każdym klawiszem\r\n1 - Klawiszem [C]", "0"},
    {171, "TComboBox", "Domyślny sposób wyłączenia urządzenia", "0 - Wyłączenie\r\n1 - Uśpienie", "0"},
    {172, "TComboBox", "Nagłówek graficzny na paragonie", "0 - Nie\r\n1 - Tak", "0"},
    {173, "TComboBox", "Nagłówek graficzny na fakturze", "0 - Nie\r\n1 - Tak", "0"},
    {174, "TComboBox", "Nagłówek graficzny na innych wydrukach", "0 - Nie\r\n1 - Tak", "0"},
    {175, "TComboBox", "Połączenie portu COM7",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {176, "TComboBox", "Połączenie portu COM8",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {177, "TComboBox", "Połączenie portu COM9",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {178, "TComboBox", "Połączenie portu COM10",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {179, "TComboBox", "Połączenie portu COM11",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {180, "TComboBox", "Połączenie portu COM12",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {181, "TComboBox", "Połączenie portu COM13",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {182, "TComboBox", "Połączenie portu COM14",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {183, "TComboBox", "Połączenie portu COM15",
     "0 – Brak\r\n1 – PC\r\n2 – PC2\r\n3 – PP1 (port pomocniczy 1)\r\n4 – PP2 (port pomocniczy 2)\r\n5 – "
     "Monitor wydruku\r\n6 – Modem\r\n7 – ECR-EFT\r\n8 – Serwer PPP1\r\n9 – Serwer PPP2\r\n10 - Drukarka "
     "ESC-POS",
     "0"},
    {184, "TComboBox", "Logowanie transmisji COM7", "0 – Tak\r\n1 – Nie", "1"},
    {185, "TComboBox", "Logowanie transmisji COM8", "0 – Tak\r\n1 – Nie", "1"},
    {186, "TComboBox", "Logowanie transmisji COM9", "0 – Tak\r\n1 – Nie", "1"},
    {187, "TComboBox", "Logowanie transmisji COM10", "0 – Tak\r\n1 – Nie", "1"},
    {188, "TComboBox", "Logowanie transmisji COM11", "0 – Tak\r\n1 – Nie", "1"},
    {189, "TComboBox", "Logowanie transmisji COM12", "0 – Tak\r\n1 – Nie", "1"},
    {190, "TComboBox", "Logowanie transmisji COM13", "0 – Tak\r\n1 – Nie", "1"},
    {191, "TComboBox", "Logowanie transmisji COM14", "0 – Tak\r\n1 – Nie", "1"},
    {192, "TComboBox", "Logowanie transmisji COM15", "0 – Tak\r\n1 – Nie", "1"},
    {193, "TComboBox", "Wejściowa strona kodowa dla połączenia PP1",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {194, "TComboBox", "Wyjściowa strona kodowa dla połączenia PP1",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {195, "TComboBox", "Wejściowa strona kodowa dla połączenia PP2",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {196, "TComboBox", "Wyjściowa strona kodowa dla połączenia PP2",
     "0 – Mazovia\r\n1 – Windows 1250\r\n2 – ISO 8859-2\r\n3 – CP852", "0"},
    {197, "TComboBox", "Strona kodowa monitora wydruku",
     "0 - Mazovia\r\n1 - Windows 1250\r\n2 - ISO 8859-2\r\n3 – CP852", "0"},
    {199, "TEdit", "Kontrola zmiany daty", "Od 0 do 9999", "9999"},
    {200, "TComboBox", "Zwarty wydruk wyceny recepty", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {201, "TComboBox", "Łączenie wycen", "0 - Wyłączone\r\n1 - Włączone", "0"},
    {202, "TComboBox", "Aktualizacja daty i czasu jedynie z serwera", "0 - Wyłączona\r\n1 - Włączona", "0"},
    {203, "TComboBox", "Tryb ustawienia DNS", "0 - Automatyczny\r\n1 - Ręczny", "0"},
    {204, "TComboBox", "Automatyczny raport okresowy, niefiskalny", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {205, "TComboBox", "Niefiskalny kod QR na paragonie", "0 - Wyłączony\r\n1 - Włączony", "0"},
    {206, "TEdit", "Adres serwera proxy", "Adres IP lub nazwa hosta serwera", ""},
    {207, "TEdit", "Port serwera proxy", "Numer portu od 1 do 65535", ""},
    {210, "TEdit", "Serwer DNS 2", "Adres IP serwera DNS w formacie ###.###.###.###", ""},
    {211, "TEdit", "Serwer DNS 3", "Adres IP serwera DNS w formacie ###.###.###.###", ""},
    {213, "TComboBox", "Tryb DNS dla WLAN", "0 - ręczny DNS\r\n1 - automatyczny DNS", "1"},
    {214, "TEdit", "Serwer DNS 1 WLAN", "Adres IP serwera DNS w formacie ###.###.###.###", ""},
    {215, "TEdit", "Serwer DNS 2 WLAN", "Adres IP serwera DNS w formacie ###.###.###.###", ""},
    {216, "TEdit", "Serwer DNS 3 WLAN", "Adres IP serwera DNS w formacie ###.###.###.###", ""},
    {217, "TComboBox", "Prędkość portu Ethernet", "0 - 10 Mbit\r\n1 - 100 Mbit", "0"},
    {218, "TComboBox", "Wybór interfejsu Internetu", "0 - Ethernet\r\n1 - WLAN\r\n2 - Modem GPRS\r\n3 - USB",
     "0"},
    {219, "TComboBox", "Zmiana czasu", "0 - automatyczna\r\n1 - czas letni\r\n2 - czas zimowy", "0"},
    {220, "TComboBox", "Sposób szyfrowania", "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {221, "TEdit", "Tożsamość", "Tożsamość (nazwa użytkownika) sieci WLAN z uwierzytelnianiem", ""},
    {222, "TCheckedComboBox", "Wybudzanie z USB",
     "1 - z portu 1 włączone\r\n2 - z portu 2 włączone\r\n4 - z portu 3 włączone\r\n8 - z portu 4 włączone",
     "0"},
    {223, "TComboBox", "Ustawienia testu połączenia", "0 - ping do bramy\r\n1 - ping do adresu\r\n2 - brak",
     "0"},
    {224, "TEdit", "Adres IP dla testu ping", "Adres IP w formacie ###.###.###.###", ""},
    {225, "TComboBox", "Włączenie / Wyłączenie logowania informacji diagnostycznych",
     "0 - wyłączenie logowania\r\n1 - włączenie logowania", "0"},
    {226, "TComboBox", "Wydruk wartości pozycji po rabacie", "0 - wyłączony wydruk\r\n1 - włączony wydruk",
     "0"},
    {227, "TWLANSSIDComboBox", "WLAN Konfiguracja 2 - SSID", "", ""},
    {228, "TWLANSSIDComboBox", "WLAN Konfiguracja 3 - SSID", "", ""},
    {229, "TWLANSSIDComboBox", "WLAN Konfiguracja 4 - SSID", "", ""},
    {230, "TWLANSSIDComboBox", "WLAN Konfiguracja 5 - SSID", "", ""},
    {231, "TWLANSSIDComboBox", "WLAN Konfiguracja 6 - SSID", "", ""},
    {232, "TWLANSSIDComboBox", "WLAN Konfiguracja 7 - SSID", "", ""},
    {233, "TWLANSSIDComboBox", "WLAN Konfiguracja 8 - SSID", "", ""},
    {234, "TWLANSSIDComboBox", "WLAN Konfiguracja 9 - SSID", "", ""},
    {235, "TWLANSSIDComboBox", "WLAN Konfiguracja 10 - SSID", "", ""},
    {236, "TEdit", "WLAN Konfiguracja 2 - Hasło", "WLAN Konfiguracja 2 – Hasło (tekst do 40 znaków)", ""},
    {237, "TEdit", "WLAN Konfiguracja 3 - Hasło", "WLAN Konfiguracja 3 – Hasło (tekst do 40 znaków)", ""},
    {238, "TEdit", "WLAN Konfiguracja 4 - Hasło", "WLAN Konfiguracja 4 – Hasło (tekst do 40 znaków)", ""},
    {239, "TEdit", "WLAN Konfiguracja 5 - Hasło", "WLAN Konfiguracja 5 – Hasło (tekst do 40 znaków)", ""},
    {240, "TEdit", "WLAN Konfiguracja 6 - Hasło", "WLAN Konfiguracja 6 – Hasło (tekst do 40 znaków)", ""},
    {241, "TEdit", "WLAN Konfiguracja 7 - Hasło", "WLAN Konfiguracja 7 – Hasło (tekst do 40 znaków)", ""},
    {242, "TEdit", "WLAN Konfiguracja 8 - Hasło", "WLAN Konfiguracja 8 – Hasło (tekst do 40 znaków)", ""},
    {243, "TEdit", "WLAN Konfiguracja 9 - Hasło", "WLAN Konfiguracja 9 – Hasło (tekst do 40 znaków)", ""},
    {244, "TEdit", "WLAN Konfiguracja 10 - Hasło", "WLAN Konfiguracja 10 – Hasło (tekst do 40 znaków)", ""},
    {245, "TComboBox", "WLAN Konfiguracja 2 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {246, "TComboBox", "WLAN Konfiguracja 3 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {247, "TComboBox", "WLAN Konfiguracja 4 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {248, "TComboBox", "WLAN Konfiguracja 5 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {249, "TComboBox", "WLAN Konfiguracja 6 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {250, "TComboBox", "WLAN Konfiguracja 7 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {251, "TComboBox", "WLAN Konfiguracja 8 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {252, "TComboBox", "WLAN Konfiguracja 9 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {253, "TComboBox", "WLAN Konfiguracja 10 – Rodzaj szyfrowania",
     "0 - WPA/WPA2 Personal\r\n1 - WPA/WPA2 Enterprise TLS", "0"},
    {254, "TEdit", "WLAN Konfiguracja 2 - Nazwa identyfikująca",
     "WLAN Konfiguracja 2 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {255, "TEdit", "WLAN Konfiguracja 3 - Nazwa identyfikująca",
     "WLAN Konfiguracja 3 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {256, "TEdit", "WLAN Konfiguracja 4 - Nazwa identyfikująca",
     "WLAN Konfiguracja 4 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {257, "TEdit", "WLAN Konfiguracja 5 - Nazwa identyfikująca",
     "WLAN Konfiguracja 5 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {258, "TEdit", "WLAN Konfiguracja 6 - Nazwa identyfikująca",
     "WLAN Konfiguracja 6 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {259, "TEdit", "WLAN Konfiguracja 7 - Nazwa identyfikująca",
     "WLAN Konfiguracja 7 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {260, "TEdit", "WLAN Konfiguracja 8 - Nazwa identyfikująca",
     "WLAN Konfiguracja 8 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {261, "TEdit", "WLAN Konfiguracja 9 - Nazwa identyfikująca",
     "WLAN Konfiguracja 9 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {262, "TEdit", "WLAN Konfiguracja 10 - Nazwa identyfikująca",
     "WLAN Konfiguracja 10 – Nazwa identyfikująca (tekst do 32 znaków)", ""},
    {263, "TComboBox", "WLAN Przełączanie AP",
     "0 – Ignoruj sieci ukryte\r\n1 – Uwzględniaj wszystkie sieci ukryte\r\n2 – Uwzględniaj wybrane sieci "
     "ukryte",
     "0"},
    {264, "TEdit", "WLAN Skanowanie AP co [s]", "Czas w sekundach", "5"},
    {265, "TEdit", "WLAN Przełączanie AP. Min. poziom sygnału [%]", "Wartość w procentach", "30"},
    {266, "TEdit", "WLAN Przełączanie AP. Min. różnica sygnału [%]", "Wartość w procentach", "10"},
    {267, "TEdit", "WLAN Dozwolona sieć ukryta 1", "Dozwolona sieć ukryta MAC (BSSID) 1 (tekst do 18 znaków)",
     ""},
    {268, "TEdit", "WLAN Dozwolona sieć ukryta 2", "Dozwolona sieć ukryta MAC (BSSID) 2 (tekst do 18 znaków)",
     ""},
    {269, "TEdit", "WLAN Dozwolona sieć ukryta 3", "Dozwolona sieć ukryta MAC (BSSID) 3 (tekst do 18 znaków)",
     ""},
    {270, "TEdit", "WLAN Dozwolona sieć ukryta 4", "Dozwolona sieć ukryta MAC (BSSID) 4 (tekst do 18 znaków)",
     ""},
    {271, "TEdit", "WLAN Dozwolona sieć ukryta 5", "Dozwolona sieć ukryta MAC (BSSID) 5 (tekst do 18 znaków)",
     ""},
    {272, "TEdit", "WLAN Dozwolona sieć ukryta 6", "Dozwolona sieć ukryta MAC (BSSID) 6 (tekst do 18 znaków)",
     ""},
    {273, "TEdit", "WLAN Dozwolona sieć ukryta 7", "Dozwolona sieć ukryta MAC (BSSID) 7 (tekst do 18 znaków)",
     ""},
    {274, "TEdit", "WLAN Dozwolona sieć ukryta 8", "Dozwolona sieć ukryta MAC (BSSID) 8 (tekst do 18 znaków)",
     ""},
    {275, "TEdit", "WLAN Dozwolona sieć ukryta 9", "Dozwolona sieć ukryta MAC (BSSID) 9 (tekst do 18 znaków)",
     ""},
    {276, "TEdit", "WLAN Dozwolona sieć ukryta 10",
     "Dozwolona sieć ukryta MAC (BSSID) 10 (tekst do 18 znaków)", ""},
    {277, "TComboBox", "Automatyczny wydruk raportu dobowego", "0 - wyłączony wydruk\r\n1 - włączony wydruk",
     "0"},
    {278, "TEdit", "Godzina automatycznego wydruku raportu dobowego",
     "Format godziny: gg:mm:ss. Raport dobowy jest drukowany automatycznie o tej godzinie, gdy włączona jest "
     "opcja 277, a od ostatniego raportu dobowego była sprzedaż",
     ""},
    {279, "TComboBox", "Wyświetlanie średniej ceny towaru po uwzględnieniu rabatu",
     "0 - wyłączone\r\n1 - włączone", "0"},
    {280, "TComboBox", "Chwilowa zmiana kasjera przysłana w zakończeniu paragonu",
     "0 - wyłączona\r\n1 - włączona", "0"},
    {281, "TComboBox", "Zasilanie na RS232", "0 - wyłączone\r\n1 - włączone", "0"},
    {282, "TComboBox", "Wydruki na papierze (nie dotyczy paragonów, sterowanych niezależnie)",
     "0 - wyłączone\r\n1 - włączone", "0"},
    {283, "TComboBox", "Liczba znaków w linii dla szerokości wydruku 57 mm", "0 - 44 znaki\r\n1 - 42 znaki",
     "0"},
    {284, "TEdit", "Liczba linii wysuwu papieru na zakończenie wydruku", "Od 0 do 99", "9"},
    {285, "TComboBox", "Rodzaj połączenia ECR-EFT", "0 – serwer\r\n1 – klient", "0"},
    {286, "TComboBox", "Rodzaj adresu serwera ECR-EFT", "0 – nazwa hosta\r\n1 – adres IP", "0"},
    {287, "TEdit", "Nazwa hosta ECR-EFT", "Nazwa hosta (tekst do 64 znaków)", "9"},
    {288, "TEdit", "Adres IP ECR-EFT", "Adres IP w formacie ###.###.###.###", ""},
    {289, "TEdit", "Port ECR-EFT", "Numer portu od 1 do 65535", "1"},
    {290, "TEdit", "Filtr MAC ECR-EFT", "Filtr MAC w formacie XX:XX:XX:XX:XX:XX", ""},
    {291, "TEdit", "Interwał sprawdzania zadań do wykonania z serwera producenta",
     "Odstęp w sekundach pomiędzy pobraniem zadań z serwera (1..99999999)", "900"},
    {292, "TComboBox", "ECR-EFT aktywny", "0 – nieaktywny\r\n1 – aktywny", "0"},
    {293, "TComboBox", "PC aktywny", "0 – aktywny\r\n1 – nieaktywny", "0"},
    {294, "TComboBox", "Rodzaj połączenia PC", "0 – serwer\r\n1 – klient", "0"},
    {295, "TComboBox", "Rodzaj adresu serwera PC", "0 – nazwa hosta\r\n1 – adres IP", "0"},
    {296, "TEdit", "Nazwa hosta PC", "Nazwa hosta (tekst do 64 znaków)", ""},
    {297, "TEdit", "Adres IP PC", "Adres IP w formacie ###.###.###.###", ""},
    {298, "TComboBox", "PC2 aktywny", "0 – aktywny\r\n1 – nieaktywny", "0"},
    {299, "TComboBox", "Rodzaj połączenia PC2", "0 – serwer\r\n1 – klient", "0"},
    {300, "TComboBox", "Rodzaj adresu serwera PC2", "0 – nazwa hosta\r\n1 – adres IP", "0"},
    {301, "TEdit", "Nazwa hosta PC2", "Nazwa hosta (tekst do 64 znaków)", ""},
    {302, "TEdit", "Adres IP PC2", "Adres IP w formacie ###.###.###.###", ""},
    {303, "TComboBox", "PP1 aktywny", "0 – aktywny\r\n1 – nieaktywny", "0"},
    {304, "TComboBox", "Rodzaj połączenia PP1", "0 – serwer\r\n1 – klient", "0"},
    {305, "TComboBox", "Rodzaj adresu serwera PP1", "0 – nazwa hosta\r\n1 – adres IP", "0"},
    {306, "TEdit", "Nazwa hosta PP1", "Nazwa hosta (tekst do 64 znaków)", ""},
    {307, "TEdit", "Adres IP PP1", "Adres IP w formacie ###.###.###.###", ""},
    {308, "TComboBox", "PP2 aktywny", "0 – aktywny\r\n1 – nieaktywny", "0"},
    {309, "TComboBox", "Rodzaj połączenia PP2", "0 – serwer\r\n1 – klient", "0"},
    {310, "TComboBox", "Rodzaj adresu serwera PP2", "0 – nazwa hosta\r\n1 – adres IP", "0"},
    {311, "TEdit", "Nazwa hosta PP2", "Nazwa hosta (tekst do 64 znaków)", ""},
    {312, "TEdit", "Adres IP PP2", "Adres IP w formacie ###.###.###.###", ""},
    {313, "TComboBox", "Kontrolowanie połączenia z drukarką podczas wydruku", "0 – wyłączone\r\n1 – włączone",
     "0"},
    {314, "TEdit", "Otwieranie szuflady komendami ESC/POS", "0 - wyłączone, 1 - włączone", ""},
    {315, "TComboBox", "Monitor wydruku aktywny", "0 – aktywny\r\n1 – nieaktywny", "0"},
    {316, "TComboBox", "Monitor wydruku rodzaj połączenia", "0 – serwer\r\n1 – klient", "0"},
    {317, "TComboBox", "Rodzaj adresu serwera Monitora wydruku", "0 – nazwa hosta\r\n1 – adres IP", "0"},
    {318, "TEdit", "Nazwa hosta Monitor wydruku", "Nazwa hosta, np. serwer.firma.pl", ""},
    {319, "TEdit", "Adres IP Monitora wydruku", "Adres IP w formacie ###.###.###.###", ""},
    {320, "TEdit", "ID kierowcy", "Identyfikator kierowcy (tekst)", ""},
    {321, "TCheckedComboBox", "Filtrowanie statusu drukarki termicznej po protokole ESC/POS",
     "0 - stała\r\n2 - stała\r\n4 - podniesiona głowica\r\n8 - w trakcie wysuwu\r\n16 - stała\r\n32 - brak "
     "papieru\r\n64 - błąd\r\n128 - stała",
     "126"},
    {322, "TComboBox", "Numer systemowy jako id transakcji",
     "0 - numer systemowy nie będzie ustawiany jako id transakcji\r\n1 - numer systemowy będzie ustawiany "
     "jako id transakcji",
     "0"},
    {323, "TComboBox", "Zalogowanie / wylogowanie kasjera bez wydruku",
     "0 - włączony wydruk\r\n1 - wyłączony wydruk", "0"},
    {324, "TComboBox", "Aktywna usługa drukarki ECS/POS", "0 - Nieaktywne\r\n1 - Aktywne", "0"},
    {325, "TComboBox", "Tryb połączenia", "0 - Server (zarezerowowane)\r\n1 - Klient", "0"},
    {326, "TComboBox", "Typ adresu serwera drukarki ECS/POS", "0 - Host\r\n1 - Adres IP", "0"},
    {327, "TEdit", "Nazwa hosta drukarki ECS/POS", "Nazwa hosta, np. serwer.firma.pl", ""},
    {328, "TEdit", "Adres IP drukarki ECS/POS", "Adres IP w formacie ###.###.###.###", ""},
    {329, "TEdit", "Numer portu TCP drukarki ECS/POS", "Numer portu od 1 do 65535", ""},
    {330, "TEdit", "Czas wyświetlania komunikatu EFT",
     "Czas w sekundach (od 0 do 30) po jakim znika komunikat \"Wydruk z terminala\"", "2"},
    {331, "TComboBox", "Drukowanie na papierze dokumentów niefiskalnych",
     "0 - włączony wydruk\r\n1 - wyłączony wydruk", "0"},
    {332, "TEdit", "Czas automatycznego zamykania komunikatów", "Czas w sekundach od 1 do 60", "5"},
    {333, "TEdit", "Port QuelAPI", "Numer portu od 1 do 65535", ""},
    {334, "TComboBox", "Wybudzanie drukarki z zasilacza", "0 - Nie wybudzaj\r\n1 - Wybudzaj", "0"},
    {335, "TComboBox", "Zezwalaj na sieć 2G w modemie", "0 - Nie zezwalaj\r\n1 - Zezwalaj", "0"},
    {336, "TEdit", "Ciąg konfiguracyjny modemu", "Ciąg konfiguracyjny (komendy AT) przekazywany modemowi",
     ""},
    {337, "TComboBox", "Zarządzanie opcją 335: \"Zezwalaj na sieć 2G w modemie\"",
     "0 - włączone\r\n1 - wyłączone", "0"},
    {338, "TComboBox", "Tryb pracy modemu", "0 - PPP\r\n1 - HiLink", "0"},
    {339, "TComboBox", "Obrót ekranu", "0 - wyłączony\r\n1 - automatyczny\r\n2 - zawsze włączony", "0"},
    {340, "TComboBox", "Anulowanie paragonu bez wydruku", "0 - z wydrukiem\r\n1 - bez wydruku", "0"},
    {341, "TComboBox", "Anulowanie faktury bez wydruku", "0 - z wydrukiem\r\n1 - bez wydruku", "0"},
    {342, "TComboBox", "Blokada wydruku raportu dobowego w przypadku zerowej sprzedaży",
     "0 - blokada wyłączona\r\n1 - blokada włączona", "0"},
    {343, "TComboBox", "Wydruk numeru systemowego jako QRCode", "0 - grafika\r\n1 - grafika + tekst", "0"},
    {344, "TComboBox", "Udostępnianie sieci po USB", "0 - nieaktywne\r\n1 - aktywne", "0"},
    {345, "TComboBox", "Tryb połączenia TCP dla PC", "0 - Serwer\r\n1 - Klient", "0"},
    {346, "TEdit", "Adres serwera PC", "Adres IP lub nazwa hosta serwera", ""},
    {347, "TComboBox", "Tryb połączenia TCP dla PC2", "0 - Serwer\r\n1 - Klient", "0"},
    {348, "TEdit", "Adres serwera PC2", "Adres IP lub nazwa hosta serwera", ""},
    {349, "TComboBox", "Tryb autouśpienia", "0 - Nie\r\n1 - Tak\r\n2 - Praca z baterii", "0"},
    {350, "TComboBox", "Autowyłączenie w uśpieniu", "0 - Nie\r\n1 - Tak", "0"},
    {351, "TEdit", "Czas autowyłączenia w uśpieniu", "Czas w minutach od 1 do 9999", ""},
    {352, "TComboBox", "Tryb autowyłączenia", "0 - Nie\r\n1 - Tak\r\n2 - Praca z baterii", "0"},
    {353, "TComboBox", "Zezwolenie na restart wyświetlacza zewnętrznego", "0 - Nie\r\n1 - Tak", "0"},
    {354, "TComboBox", "Tryb uśpienia", "0 - Normalny\r\n1 - Oszczędzanie energii", "0"},
    {355, "TComboBox", "Monitor wydruku - rodzaj połączenia", "0 – serwer\r\n1 – klient", "0"},
    {356, "TEdit", "Adres serwera monitora wydruku", "Adres IP lub nazwa hosta serwera", ""},
    {357, "TComboBox", "Prędkość RS232 dla ECR-EFT",
     "0 – 1200\r\n1 – 2400\r\n2 – 4800\r\n3 – 9600\r\n4 – 19200\r\n5 - 38400\r\n6 – 57600\r\n7 – 115200",
     "6"},
    {358, "TComboBox", "Kontrola komunikacji RS232 dla ECR-EFT",
     "0 – XONXOFF+RTSCTS\r\n1 – RTSCTS\r\n2 – Brak", "0"},
    {359, "TComboBox", "Włącz obsługę szuflady aktywnej", "0 - Nie\r\n1 - Tak", "0"},
    {360, "TComboBox", "Tryb pracy USB1", "0 - Jako host\r\n1 - Jako device", "0"},
    {361, "TComboBox", "Automatyczny raport dobowy odblokowujący sprzedaż", "0 - Wyłączony\r\n1 - Włączony",
     "0"},
    {362, "TEdit", "Komunikat, ile dni do przeglądu serwisowego", "Liczba dni od 0 do 99", "7"},
    {363, "TEdit", "Komunikat, ile dni do blokady serwisowej", "Liczba dni od 0 do 99", "7"},
};

// Splits both the item lists of the table and the pairs of an answer. Empty lines are kept, which
// matters for the pairs: "13", CR, CR, "14", CR gives "13", an empty line and "14", so an empty
// value still takes its place.
QList<QByteArray> SplitLines(const QByteArray &Text)
{
    // As a string list reads its text: CR LF, CR or LF end a line; a last line break starts no new line.
    QList<QByteArray> lines;
    QByteArray line;
    // Tells a last line without a break from the nothing that follows a final break; only the
    // former is added after the loop.
    bool open = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            open = false;
            // CR LF counts as one break. Without skipping the LF, each such pair would add an
            // empty line and shift the numbering of the list items.
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.append(line);
    return lines;
}

// Blanks around the number are accepted. On failure Value becomes 0, which is also a real
// parameter number, so callers must go by the returned flag.
bool ReadNumber(const QByteArray &Text, int &Value)
{
    bool ok = false;
    Value = Text.trimmed().toInt(&ok);
    return ok;
}

// Builds the cell text that RowParameter reads back, for example "13: " and the label. Only the
// label is translated, so the number before the first colon is found in either language.
QByteArray RowText(const TOption &Option)
{
    return QByteArray::number(Option.OptionIndex) + ": " +
           ToBytes(TranslateText(FromBytes(Option.OptionLabel)));
}

// The default of a list is a position, and the cell shows the item at that position: parameter 13
// has default 3 and shows "3 – 9600". A position outside the list gives an empty cell. Other kinds
// show the default as it is, so the tick list 141 shows its mask 7.
QByteArray DefaultCell(const TOption &Option)
{
    if (Option.IsList()) {
        const QList<QByteArray> items = Option.ShownItems();
        const int index = Option.DefaultValue.toInt();
        return index >= 0 && index < items.size() ? items[index] : QByteArray();
    }
    return Option.DefaultValue;
}

// Null for the header row, for a row whose first cell has no leading number, and for a number that
// is not in the table.
const TOption *RowOption(const TControlState &Grid, int Row)
{
    const int index = RowParameter(Grid, Row);
    return index >= 0 ? FindPrinterOption(index) : nullptr;
}

} // namespace

// ---- the table ----

QList<QByteArray> TOption::Items() const
{
    // The items as written in the table, untranslated. Their order carries meaning: the position
    // of an item is the value exchanged with the device for a list parameter.
    return OptionInfo.isEmpty() ? QList<QByteArray>() : SplitLines(OptionInfo);
}

// Translates on every call, so the result follows the language in force at that moment. Order and
// count match Items, and ReadPrinterSettingsFile relies on that when it pairs both lists by
// position.
QList<QByteArray> TOption::ShownItems() const
{
    QList<QByteArray> items = Items();
    for (QByteArray &item : items)
        item = ToBytes(TranslateText(FromBytes(item)));
    return items;
}

const std::vector<TOption> &PrinterOptions()
{
    // Built on the first call and unchanged afterwards. A static inside the function is ready
    // whenever it is needed, also while TPrinterSettingsFrameSpec is being initialised at program
    // start, and the pointers FindPrinterOption hands out stay valid for the rest of the run.
    static const std::vector<TOption> options = [] {
        std::vector<TOption> out;
        for (const TOptionRow &row : OptionRows)
            out.push_back({row.Index, row.EditorClass, ToBytes(QString::fromUtf8(row.Label)),
                           ToBytes(QString::fromUtf8(row.Info)), row.Default});
        return out;
    }();
    return options;
}

// Binary search, correct only while the table is sorted by number. The search stops at the first
// option not below Index, so the equality test is needed: 109 lands on 111 and gives null, and -1
// lands on 0 and gives null too.
const TOption *FindPrinterOption(int Index)
{
    const std::vector<TOption> &options = PrinterOptions();
    const auto it = std::lower_bound(options.begin(), options.end(), Index,
                                     [](const TOption &O, int I) { return O.OptionIndex < I; });
    return it != options.end() && it->OptionIndex == Index ? &*it : nullptr;
}

// ---- rows, packets and answers ----

int RowParameter(const TControlState &Grid, int Row)
{
    // Row 0 holds the column titles and is no parameter.
    if (Row < 1)
        return -1;
    const QByteArray text = Grid.Cell(0, Row);
    const qsizetype colon = text.indexOf(':');
    // Rejects a text without a colon as well as one that starts with it. The first colon counts,
    // which keeps parameter 337 right although its label contains a second one.
    if (colon < 1)
        return -1;
    int index = -1;
    return ReadNumber(text.left(colon), index) ? index : -1;
}

// Scans from the first data row and returns -1 when no row carries the number. That is the normal
// result for parameters with an empty label, which the grid does not show.
int ParameterRow(const TControlState &Grid, int Index)
{
    for (int row = 1; row < Grid.RowCount(); ++row)
        if (RowParameter(Grid, row) == Index)
            return row;
    return -1;
}

namespace {

// The number an out-of-range list value shows ("9 - < poza zakresem >", in either language), as the device
// answered it.
bool OutOfRangeNumber(const QByteArray &Value, QByteArray &Number)
{
    const QString text = FromBytes(Value);
    // Both wordings are tried because the cell may have been filled, or loaded from a file, while
    // the other language was in use.
    for (const QString &format : {rstrOutOfRangeValue, TranslateText(rstrOutOfRangeValue)}) {
        const qsizetype at = format.indexOf(QLatin1String("%s"));
        if (at < 0)
            continue;
        // The text before and after the placeholder. With the Polish wording the prefix is empty
        // and the suffix is " - < poza zakresem >".
        const QString prefix = format.left(at), suffix = format.mid(at + 2);
        // The strict length test guarantees at least one character between prefix and suffix and
        // keeps the two from overlapping in a short text.
        if (text.size() <= prefix.size() + suffix.size() || !text.startsWith(prefix) ||
            !text.endsWith(suffix))
            continue;
        const QString middle = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
        bool ok = false;
        middle.toLongLong(&ok);
        // The conversion itself tolerates outer blanks, so the comparison with the trimmed text
        // rules them out. The characters are returned and not the converted number, so an answered
        // "07" goes back as "07".
        if (ok && middle == middle.trimmed()) {
            Number = middle.toLatin1();
            return true;
        }
    }
    return false;
}

} // namespace

// Builds the packet from the marked rows: the count, "^c", then number CR value CR for each. With
// 13 set to "3 – 9600" and 48 set to 6001 the result is "2^c13", CR, "3", CR, "48", CR, "6001",
// CR. It throws when a list value cannot be translated into a number and when nothing is marked.
QByteArray PrinterSettingsPacket(const TControlState &Grid)
{
    QByteArray body;
    int count = 0;
    QStringList unmatched;
    for (int row = 1; row < Grid.RowCount(); ++row) {
        // The mark decides alone; an unmarked row is left out even if its value differs from the
        // default.
        if (Grid.Cell(1, row) != QByteArray(1, MarkedRow))
            continue;
        const TOption *option = RowOption(Grid, row);
        if (!option)
            continue;
        QByteArray value = Grid.Cell(2, row);
        // A list cell holds display text, while the packet needs a position. Other kinds, tick
        // lists included, already hold the value to send.
        if (option->IsList()) {
            // The position among the items as shown; an out-of-range value goes back as the number it shows;
            // any other text (a parameter file's) is no value the device could take.
            const qsizetype at = option->ShownItems().indexOf(value);
            // Filled by OutOfRangeNumber only when it succeeds. This lets a value the device
            // itself reported, but the list does not know, travel back unchanged.
            QByteArray number;
            if (at >= 0)
                value = QByteArray::number(at);
            else if (OutOfRangeNumber(value, number))
                value = number;
            else
                unmatched.append(QString::number(option->OptionIndex));
        }
        // A row with an unmatched text is still appended and counted; that does no harm, because
        // the check after the loop throws before the body is used.
        body += QByteArray::number(option->OptionIndex) + '\r' + value + '\r';
        ++count;
    }
    // Raised after the loop so that one message names all the offending parameters together. The
    // control name passed along points at the grid as the source of the error.
    if (!unmatched.isEmpty())
        throw EFrameInputError(FormatMessage(TranslateText(rstrUnmatchedListValues), {unmatched.join(", ")}),
                               QStringLiteral("Grid"));
    if (count == 0)
        throw ENothingToSend(TranslateText(rstrNothingToSend));
    // The count stands in front of the body but is known only after the loop, hence the assembly
    // at the end.
    return QByteArray::number(count) + "^c" + body;
}

// Writes the answered values into the grid and returns the numbers of list parameters whose
// position has no item. Rows the answer does not mention keep their value and mark, so reading a
// range updates just that range.
QList<int> ParsePrinterSettings(TControlState &Grid, const QByteArray &Answer)
{
    QList<int> outOfRange;
    // Anything before the marker, such as a count, is dropped. Without a marker the text is empty,
    // no cell changes and the returned list is empty.
    const qsizetype marker = Answer.indexOf("^c");
    QByteArray text = marker >= 0 ? Answer.mid(marker + 2) : QByteArray();
    // ESC followed by a backslash ends the data; cutting there keeps the terminator and what
    // follows out of the pairs.
    if (const qsizetype end = text.indexOf("\x1b\\"); end >= 0)
        text.truncate(end);
    const QList<QByteArray> lines = SplitLines(text);
    // Pairs of number and value; the check characters stay a last line without a partner.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        int index = -1;
        // A failed conversion leaves 0 in index, and 0 is a real parameter, so the failure is
        // turned into -1 to keep the value away from row 0's parameter.
        if (!ReadNumber(lines[i], index))
            index = -1;
        const int row = ParameterRow(Grid, index);
        // A parameter without a row is passed over, but its value is skipped along with it, so the
        // following pairs stay aligned.
        if (row < 0)
            continue;
        const TOption *option = FindPrinterOption(index);
        const QByteArray &value = lines[i + 1];
        // The cell now shows what the printer holds, so the row is taken off the list of values to
        // send.
        Grid.SetCell(1, row, QByteArray(1, UnmarkedRow));
        if (option && option->IsList()) {
            const QList<QByteArray> items = option->ShownItems();
            int position = -1;
            // The answered number is a position: 3 for parameter 13 becomes "3 – 9600". For
            // parameter 3, which has three items, an answered 9 fails the range test and goes to
            // the other branch.
            if (ReadNumber(value, position) && position >= 0 && position < items.size()) {
                Grid.SetCell(2, row, items[position]);
            } else {
                // Keeps the device's own number visible in the cell, in a form OutOfRangeNumber
                // can read back if the row is sent again.
                Grid.SetCell(2, row,
                             ToBytes(FormatMessage(TranslateText(rstrOutOfRangeValue), {FromBytes(value)})));
                outOfRange.append(index);
            }
        } else {
            Grid.SetCell(2, row, value);
        }
    }
    return outOfRange;
}

// Returns start and length, in bytes of Packet, of the values to mask. For "1^c75", CR, "abc", CR
// the number begins at 3 and its CR is at 5, so a secret parameter 75 yields the field {6, 3}. A
// packet without "^c" has no such fields.
QList<TSecretField> PrinterSettingsSecrets(const QByteArray &Packet)
{
    // count "^c" then number CR value CR; the values of password and PIN parameters are secrets.
    QList<TSecretField> fields;
    const qsizetype marker = Packet.indexOf("^c");
    if (marker < 0)
        return fields;
    qsizetype at = marker + 2;
    while (at < Packet.size()) {
        const qsizetype numberEnd = Packet.indexOf('\r', at);
        // No CR left means no further value can follow, so there is nothing more to mask.
        if (numberEnd < 0)
            break;
        const qsizetype valueEnd = Packet.indexOf('\r', numberEnd + 1);
        int index = -1;
        const bool number = ReadNumber(Packet.mid(at, numberEnd - at), index);
        // A value without its closing CR is taken to run to the end of the packet, so a cut-off
        // packet still has its secret covered.
        const qsizetype end = valueEnd < 0 ? Packet.size() : valueEnd;
        // A value that cannot be told apart from the rest is masked whole: it may be a password.
        if (!number) {
            fields.append({numberEnd + 1, Packet.size() - numberEnd - 1});
            break;
        }
        // The second condition leaves out empty values, which would otherwise give fields of
        // length zero.
        if (IsSecretParameter(index) && end > numberEnd + 1)
            fields.append({numberEnd + 1, end - numberEnd - 1});
        if (valueEnd < 0)
            break;
        // The next number begins just behind the CR that closed this value.
        at = valueEnd + 1;
    }
    return fields;
}

QList<TSecretField> ParameterAnswerSecrets(const QByteArray &Answer)
{
    // Every answer that holds "^c", with or without the count before it or echoed after other text: the
    // values of the password and PIN rows where the pairs can be followed, else the whole value area.
    if (!Answer.contains("^c"))
        return {};
    return SecretParameterValueFields(Answer);
}

// ---- parameter files ----

namespace {

// Reader and writer share these two key names, and the section is the parameter number. Renaming a
// key would make existing files look as if they lacked it, and the grid would silently keep its
// current cells.
const QString CheckedKey = QStringLiteral("CHECKED");
const QString ValueKey = QStringLiteral("VALUE");

} // namespace

// Writes one section per parameter row, marked or not, with the mark and the value. A list value
// is stored as the text shown, in the current language, which is why reading has to recognise
// several forms of the same item.
void WritePrinterSettingsFile(TIniFile &Ini, const TControlState &Grid)
{
    Ini.BeginUpdate();
    try {
        for (int row = 1; row < Grid.RowCount(); ++row) {
            const int index = RowParameter(Grid, row);
            if (index < 0)
                continue;
            const QString section = QString::number(index);
            Ini.WriteBool(section, CheckedKey, Grid.Cell(1, row) == QByteArray(1, MarkedRow));
            // Outer blanks and quotes of a value (a password, a network name) are its own: quoted, they
            // come back from the file as they were.
            Ini.WriteString(section, ValueKey, IniQuoted(FromBytes(Grid.Cell(2, row))));
        }
    } catch (...) {
        // The batch is cancelled before the exception travels on, so EndUpdate is not reached with
        // half of the rows written. SaveFile turns the exception into a message.
        Ini.CancelUpdate();
        throw;
    }
    Ini.EndUpdate();
}

// Overlays the file on the grid. Each read passes the present cell as its default, so a section or
// key missing from the file leaves that cell alone. Sections for parameters without a row are not
// looked at.
void ReadPrinterSettingsFile(const TIniFile &Ini, TControlState &Grid)
{
    for (int row = 1; row < Grid.RowCount(); ++row) {
        const int index = RowParameter(Grid, row);
        const TOption *option = index >= 0 ? FindPrinterOption(index) : nullptr;
        if (!option)
            continue;
        const QString section = QString::number(index);
        const bool marked = Grid.Cell(1, row) == QByteArray(1, MarkedRow);
        // Any present mark other than MarkedRow counts as unmarked and is written back as
        // UnmarkedRow.
        Grid.SetCell(1, row,
                     QByteArray(1, Ini.ReadBool(section, CheckedKey, marked) ? MarkedRow : UnmarkedRow));
        QByteArray value = ToBytes(Ini.ReadString(section, ValueKey, FromBytes(Grid.Cell(2, row))));
        // Only list texts depend on the language. Other values are taken over exactly as the file
        // gives them.
        if (option->IsList()) {
            // A file saved in either language: the item in its Polish, its shown or its English form,
            // compared without the blanks the file's reading trims, is shown in the current language.
            const QList<QByteArray> polish = option->Items();
            const QList<QByteArray> shown = option->ShownItems();
            // All three forms are compared at the same position, and the first match ends the
            // search. If nothing matches, the file's text stays in the cell, and
            // PrinterSettingsPacket later refuses it if the row is marked and the text is no
            // out-of-range number.
            for (qsizetype i = 0; i < polish.size(); ++i) {
                const QByteArray english = ToBytes(DictionaryEnglishText(FromBytes(polish[i])));
                // The English form counts only when there is one; otherwise an empty value in the
                // file would match an item that has no English text.
                if (polish[i].trimmed() == value.trimmed() || shown[i].trimmed() == value.trimmed() ||
                    (!english.isEmpty() && english.trimmed() == value.trimmed())) {
                    value = shown[i];
                    break;
                }
            }
        }
        Grid.SetCell(2, row, value);
    }
}

// ---- search ----

QString UpperAsciiOnly(const QString &Text)
{
    // Raises a to z only and leaves other letters as they are, so "łódź" becomes "łóDź". A search
    // therefore ignores case for plain Latin letters but not for Polish ones.
    QString out = Text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// Looks below the current row first, then from the top down to the row before it. With rows 1 to 5
// and row 3 current, the order is 4, 5, 1, 2. The current row is not tested, so -1 also comes back
// when it is the sole match. Text must already have passed through UpperAsciiOnly, as Search takes
// care of.
int FindParameterRow(const TControlState &Grid, int Current, const QString &Text)
{
    if (Text.isEmpty())
        return -1;
    auto hit = [&](int Row) {
        // The first cell includes the number, so a search for "48:" works as well as one for a
        // word of the label.
        return RowParameter(Grid, Row) >= 0 && UpperAsciiOnly(FromBytes(Grid.Cell(0, Row))).contains(Text);
    };
    for (int row = Current + 1; row < Grid.RowCount(); ++row)
        if (hit(row))
            return row;
    for (int row = 1; row < Current && row < Grid.RowCount(); ++row)
        if (hit(row))
            return row;
    return -1;
}

// ---- the frame description ----

const FrameSpec TPrinterSettingsFrameSpec = [] {
    // The specification is built while the program starts, before any frame exists. It reaches the
    // table through PrinterOptions and thus does not depend on other files being initialised
    // first.
    FrameSpec s;
    s.FrameClass = "TPrinterSettingsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Ustawianie parametrów pracy drukarki");
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = QStringLiteral("Grid");
    // One row for the titles plus one for each option that has a label; this must agree with the
    // filling in React, which skips the same options.
    const int rows = 1 + int(std::count_if(PrinterOptions().begin(), PrinterOptions().end(),
                                           [](const TOption &O) { return !O.OptionLabel.isEmpty(); }));
    s.Form = {
        Combo("CommandVersion", "Wersja", {"Odczyt wszystkich parametrów", "Odczyt parametrów z zakresu"}),
        Edit("FromParameter", "Od"),
        Edit("ToParameter", "Do"),
        Grid("Grid", 3, rows, 1, 1, {" Nazwa parametru", FromBytes(QByteArray(1, UnmarkedRow)), " Wartość"}),
        Button("Load", "Odczytaj z pliku...", "Odczytaj ustawienia z pliku..."),
        Beside(Button("Save", "Zapisz do pliku...", "Zapisz ustawienia do pliku...")),
    };
    // Stays 0 until Parse has handled an answer; SettingsRead of the frame reports it.
    s.Ints = {{QStringLiteral("SettingsRead"), 0}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty name asks for the starting state of the whole form, so the grid gets the labels
        // and defaults, with no row marked. Any other name leaves the rows alone and so keeps the
        // edits.
        if (Changed.isEmpty()) {
            TControlState &grid = S["Grid"];
            int row = 1;
            for (const TOption &option : PrinterOptions()) {
                // Options without a label are left out and do not use up a row, so the row number
                // is not the parameter number. That is why rows are always matched through the
                // text of column 0.
                if (option.OptionLabel.isEmpty() || row >= grid.RowCount())
                    continue;
                grid.SetCell(0, row, RowText(option));
                grid.SetCell(1, row, QByteArray(1, UnmarkedRow));
                grid.SetCell(2, row, DefaultCell(option));
                ++row;
            }
            // Cuts the grid to the rows actually filled, so no blank rows remain at the bottom.
            grid.Cells.resize(row);
            // Warnings from an earlier read do not apply to the defaults just filled in.
            S.Lists[QStringLiteral("OutOfRange")].clear();
        }
        if (Changed.isEmpty() || Changed == QLatin1String("CommandVersion")) {
            const bool range = S.Index("CommandVersion") == 1;
            S.Enable(QStringList{"FromParameter", "ToParameter"}, range);
            // The limits are preset only when the user switches to the range version, not at the
            // first layout. Switching there again replaces typed limits with 0 and the highest
            // number.
            if (range && Changed == QLatin1String("CommandVersion")) {
                S["FromParameter"].Text = "0";
                S["ToParameter"].Text = QByteArray::number(HighestPrinterParameter);
            }
        }
    };
    // Just the grid matters here; the version and range fields shape the read request and have no
    // part in sending.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TPackets{PrinterSettingsPacket(S["Grid"])};
    };
    // Reading the range 10 to 20 sends "0;1^c10/20/", while reading everything sends a bare "^c".
    // The limits are passed on as typed, without a check here.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        if (S.Index("CommandVersion") == 1)
            return TPackets{"0;1^c" + S.Text("FromParameter") + '/' + S.Text("ToParameter") + '/'};
        return TPackets{"^c"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // The out-of-range numbers are kept in the state as text, so that ProcessAnswer of the
        // frame can name them once the parsing is done. Each parse replaces the list, which clears
        // old warnings.
        QList<QByteArray> numbers;
        for (const int index : ParsePrinterSettings(S["Grid"], Answer))
            numbers.append(QByteArray::number(index));
        S.Lists[QStringLiteral("OutOfRange")] = numbers;
        S.Ints[QStringLiteral("SettingsRead")] = 1;
    };
    // Lets the code that displays a packet find the byte ranges to mask in what Build produced.
    s.Secrets = PrinterSettingsSecrets;
    return s;
}();

// ---- the cell editors ----

namespace {

// Always six dots, whatever the length of the value, so neither the cell nor a screen reader tells
// how long a password is.
const QString Mask = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022");

// A list whose items carry a tick each; the line shows the ticked items' bit mask in decimal. A click or
// the space bar in the open list ticks an item without closing it.
class TCheckedComboBox : public QComboBox {
public:
    explicit TCheckedComboBox(QWidget *Parent) : QComboBox(Parent)
    {
        // The other methods cast model() to this type without a check, so the model must not be
        // exchanged for another kind.
        setModel(new QStandardItemModel(this));
        // An editable line can show text that is not an item, which the mask needs; making it
        // read-only keeps the user from typing a number past the ticks.
        setEditable(true);
        lineEdit()->setReadOnly(true);
        // Mouse events of the open list arrive at the viewport and key events at the view, so both
        // have to be watched.
        view()->viewport()->installEventFilter(this);
        view()->installEventFilter(this);
        // The list's own pop-up menu, on the line and in the open list (right click or the menu key, which
        // reaches the box itself: its line passes the focus to it).
        for (QWidget *menuOwner : {static_cast<QWidget *>(this), static_cast<QWidget *>(lineEdit()),
                                   static_cast<QWidget *>(view())}) {
            menuOwner->setContextMenuPolicy(Qt::ActionsContextMenu);
            menuOwner->addAction(SelectAllAction);
            menuOwner->addAction(DeselectAllAction);
        }
        SelectAllAction->setObjectName(QStringLiteral("SelectAll"));
        DeselectAllAction->setObjectName(QStringLiteral("DeselectAll"));
        connect(SelectAllAction, &QAction::triggered, this, [this] { CheckAll(true); });
        connect(DeselectAllAction, &QAction::triggered, this, [this] { CheckAll(false); });
    }
    // Initialised before the constructor body runs, although they are declared below it, so the
    // loop there can already add them to the menus. The box is their parent and deletes them.
    QAction *const SelectAllAction = new QAction(QStringLiteral("&Select all"), this);
    QAction *const DeselectAllAction = new QAction(QStringLiteral("&Deselect all"), this);
    // Ticks (or clears) every item, as one change.
    void CheckAll(bool On)
    {
        // Sets the ticks directly and reports once at the end, so the cell is written a single
        // time and not once per item.
        auto *m = static_cast<QStandardItemModel *>(model());
        for (int i = 0; i < m->rowCount(); ++i)
            m->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
        ShowMask();
        if (OnChange)
            OnChange();
    }
    void SetItems(const QList<QByteArray> &Items, int MaskValue)
    {
        // Rebuilds the list for a cell's value. It does not call OnChange, so loading a value does
        // not count as an edit. With three items and the value 13, bits 1 and 4 are ticked and the
        // remaining 8 is kept in FBeyond, so an unchanged box gives 13 again.
        auto *m = static_cast<QStandardItemModel *>(model());
        m->clear();
        // The bits beyond the items stay as the value had them.
        FBeyond = Items.size() >= 31 ? 0 : MaskValue & ~((1 << Items.size()) - 1);
        for (qsizetype i = 0; i < Items.size(); ++i) {
            auto *item = new QStandardItem(FromBytes(Items[i]));
            // The items are not selectable; ticking is done by the event filter and the menu, not
            // by selection.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState((MaskValue >> i) & 1 ? Qt::Checked : Qt::Unchecked);
            m->appendRow(item);
        }
        // Makes the open list tall enough to show its items without scrolling.
        setMaxVisibleItems(int(Items.size()));
        ShowMask();
    }
    int MaskValue() const
    {
        const auto *m = static_cast<const QStandardItemModel *>(model());
        // Starts from the kept upper bits and adds one bit for each ticked item, item 0 being the
        // value 1.
        int value = FBeyond;
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->item(i)->checkState() == Qt::Checked)
                value |= 1 << i;
        return value;
    }
    // Set by the delegate and called after a change by click, space bar or menu. It may be empty.
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Consuming the release is what keeps the list open, since the combo box would take it as
        // a choice and close. A release beside the items gives row -1, which Toggle ignores.
        if (Watched == view()->viewport() && Event->type() == QEvent::MouseButtonRelease) {
            Toggle(view()->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint()).row());
            return true;
        }
        // Here too the event ends, because the space bar would otherwise choose the current item.
        if (Watched == view() && Event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
            Toggle(view()->currentIndex().row());
            return true;
        }
        return QComboBox::eventFilter(Watched, Event);
    }

private:
    // Flips one item, refreshes the line and reports the change; a row outside the list is
    // ignored, as when no item is current.
    void Toggle(int Row)
    {
        auto *m = static_cast<QStandardItemModel *>(model());
        if (Row < 0 || Row >= m->rowCount())
            return;
        QStandardItem *item = m->item(Row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        ShowMask();
        if (OnChange)
            OnChange();
    }
    void ShowMask() { lineEdit()->setText(QString::number(MaskValue())); }
    // Bits of the value that no item stands for. SetItems stores them and MaskValue adds them
    // back, so editing does not drop bits this table has no name for.
    int FBeyond = 0;
};

// Set on a value editor once the technician changed it: only then is its value written back.
const char *const EditedProperty = "EditedByTechnician";

void Edited(QWidget *Editor)
{
    Editor->setProperty(EditedProperty, true);
}

// The header's search panels: raised with blue text while the pointer is over them (a flat tool button
// draws the raised and, pressed, the lowered bevel itself).
class TBlueWhileHovered : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // One object serves both buttons, as the watched one is taken from the event. Leaving
        // takes the colour from the application's palette and not from a saved one, so a theme
        // changed in the meantime is respected. The event is passed on, which the button needs for
        // its own raised look.
        auto *button = qobject_cast<QWidget *>(Watched);
        if (button && (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave)) {
            QPalette palette = button->palette();
            const QColor text = Event->type() == QEvent::Enter
                                    ? QColor(Qt::blue)
                                    : QApplication::palette(button).color(QPalette::ButtonText);
            palette.setColor(QPalette::ButtonText, text);
            palette.setColor(QPalette::WindowText, text);
            button->setPalette(palette);
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// Connects grid cells with editors. The view calls createEditor, then setEditorData; a change by
// the user sets the edited flag and emits commitData, which leads to setModelData, where the row
// is marked and the value stored. The editor stays open meanwhile, so the grid is up to date after
// each keystroke. Painting replaces mark bytes with check boxes and secret values with dots.
class TPrinterSettingsDelegate : public QStyledItemDelegate {
public:
    explicit TPrinterSettingsDelegate(TStringGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

    // The editor now open, or null. HideEditors and Search use it; being a QPointer, it turns null
    // by itself if the widget is deleted elsewhere.
    QPointer<QWidget> Open;

    // Same parsing as RowParameter, but on the widget's own cells, so painting and editing need no
    // copy of the frame's state. Null for the title row and for texts without a known number.
    const TOption *OptionOf(const QModelIndex &Index) const
    {
        if (Index.row() < 1)
            return nullptr;
        const QString text = FGrid->Cell(0, Index.row());
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int number = colon >= 1 ? text.left(colon).trimmed().toInt(&ok) : -1;
        return ok ? FindPrinterOption(number) : nullptr;
    }

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                          const QModelIndex &Index) const override
    {
        // Values alone can be edited. A null editor for the other columns makes the view open
        // nothing there, and the marks are changed by click or space bar in the frame.
        const TOption *option = Index.column() == 2 ? OptionOf(Index) : nullptr;
        if (!option)
            return nullptr;
        QWidget *editor = nullptr;
        // The Qt interface makes this method const, while emitting commitData and storing Open
        // need a mutable object.
        auto *self = const_cast<TPrinterSettingsDelegate *>(this);
        // The two kinds share the widget: a list offers fixed items, whereas an SSID box offers
        // the networks found now and accepts typed names. The networks are fetched each time such
        // an editor opens, and an unset WiFiNetworks gives an empty list.
        if (option->IsList() || option->IsSSID()) {
            auto *combo = new QComboBox(Parent);
            QList<QByteArray> items = option->IsList() ? option->ShownItems()
                                                       : (TPrinterSettingsFrame::WiFiNetworks
                                                              ? TPrinterSettingsFrame::WiFiNetworks()
                                                              : QByteArrayList());
            for (const QByteArray &item : items)
                combo->addItem(FromBytes(item));
            // A hidden or distant network must be possible to type in, while a plain list must not
            // produce a text that has no position.
            combo->setEditable(option->IsSSID());
            combo->setMaxVisibleItems(option->IsSSID() ? std::max<int>(8, int(items.size()))
                                                       : int(items.size()));
            // Typed text may change without any change of index, so the editable box reports by
            // text and the plain one by index. Both connections are made after the items have been
            // added, so filling the box does not count as an edit.
            if (option->IsSSID())
                connect(combo, &QComboBox::currentTextChanged, self, [self, combo] {
                    Edited(combo);
                    emit self->commitData(combo);
                });
            else
                connect(combo, &QComboBox::currentIndexChanged, self, [self, combo] {
                    Edited(combo);
                    emit self->commitData(combo);
                });
            editor = combo;
        } else if (option->IsCheckedList()) {
            auto *combo = new TCheckedComboBox(Parent);
            // Same path as the other editors: flag first, then commit. The order matters, because
            // setModelData ignores an editor without the flag.
            combo->OnChange = [self, combo] {
                Edited(combo);
                emit self->commitData(combo);
            };
            editor = combo;
        } else {
            auto *edit = new QLineEdit(Parent);
            const QString hint = FromBytes(option->OptionInfo);
            if (!hint.isEmpty())
                edit->setToolTip(hint);
            // A secret opens hidden, and the check button inside the field shows it on demand. The
            // choice belongs to this widget, so the next editor opens hidden again.
            if (IsSecretParameter(option->OptionIndex)) {
                edit->setEchoMode(QLineEdit::Password);
                QAction *reveal =
                    edit->addAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView),
                                    QLineEdit::TrailingPosition);
                reveal->setObjectName(QStringLiteral("Reveal"));
                reveal->setCheckable(true);
                reveal->setText(TranslateText(QStringLiteral("Pokaż")));
                reveal->setToolTip(reveal->text());
                connect(reveal, &QAction::toggled, edit,
                        [edit](bool On) { edit->setEchoMode(On ? QLineEdit::Normal : QLineEdit::Password); });
            }
            // textEdited fires for input by the user and not for setText, so loading the cell does
            // not mark the row.
            connect(edit, &QLineEdit::textEdited, self, [self, edit] {
                Edited(edit);
                emit self->commitData(edit);
            });
            editor = edit;
        }
        // The object name is the same for each kind of editor, so the open one can be found
        // without knowing its class.
        editor->setObjectName(QStringLiteral("ValueEditor"));
        self->Open = editor;
        return editor;
    }

    // Runs when an editor opens and again when the cell changes while it is open, which includes
    // the change the editor has just committed.
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        const TOption *option = OptionOf(Index);
        const QString text = Index.data().toString();
        // Without this, setting the loaded value would fire the change signals of the combo boxes
        // and mark rows that were merely visited.
        const QSignalBlocker blocker(Editor);
        // This test must come before the one for QComboBox, the base class, which would match as
        // well. The dynamic cast is used because the class has no Qt meta-object of its own for
        // qobject_cast.
        if (auto *checked = dynamic_cast<TCheckedComboBox *>(Editor)) {
            bool ok = false;
            // A cell without a valid number opens with no ticks.
            const int value = text.trimmed().toInt(&ok);
            checked->SetItems(option ? option->ShownItems() : QList<QByteArray>(), ok ? value : 0);
        } else if (auto *combo = qobject_cast<QComboBox *>(Editor)) {
            // A text that is not among the items, such as an out-of-range value, gives -1 and
            // leaves the box without a choice. setModelData then keeps the cell's text.
            combo->setCurrentIndex(combo->findText(text));
            // The SSID editor shows the cell's text also when it names no network visible from here.
            if (combo->isEditable())
                combo->setEditText(combo->currentIndex() >= 0 ? combo->currentText() : text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(Editor)) {
            // Setting the same text again would move the cursor to the end, so typing in the
            // middle of a value would jump after each committed key.
            if (edit->text() != text)
                edit->setText(text);
        }
    }

    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        // An editor the technician only passed over (arrows, a search hit, F3) writes nothing back.
        if (!Editor->property(EditedProperty).toBool())
            return;
        // Works out the text the editor stands for: the mask in decimal, the shown item or the
        // typed text. A plain list without a choice returns the cell's present text, so it falls
        // under the equality test below and changes nothing.
        QString value;
        if (auto *checked = dynamic_cast<TCheckedComboBox *>(Editor))
            value = QString::number(checked->MaskValue());
        else if (auto *combo = qobject_cast<QComboBox *>(Editor))
            value = combo->isEditable()          ? combo->currentText()
                    : combo->currentIndex() >= 0 ? combo->currentText()
                                                 : Index.data().toString();
        else if (auto *edit = qobject_cast<QLineEdit *>(Editor))
            value = edit->text();
        // An equal value marks nothing.
        if (value == Index.data().toString())
            return;
        // A real change also ticks the row, so the new value goes into the next packet without a
        // separate click on the mark.
        Model->setData(Index.siblingAtColumn(1), FromBytes(QByteArray(1, MarkedRow)));
        Model->setData(Index, value);
    }

    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override
    {
        // Compared first, because another editor may have been opened by now, and its entry must
        // not be cleared by the end of this one.
        if (Open == Editor)
            const_cast<TPrinterSettingsDelegate *>(this)->Open = nullptr;
        QStyledItemDelegate::destroyEditor(Editor, Index);
    }

    // Up and Down move through the grid from a list's editor too, as from an edit's: passing over a row
    // changes nothing. Alt+Down or F4 opens the list, whose arrows then choose.
    bool eventFilter(QObject *Object, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(Event);
            auto *combo = qobject_cast<QComboBox *>(Object);
            // Applies while the list is closed and Alt is not held. The key would otherwise change
            // the choice in the box and so alter a parameter the user only meant to pass.
            if (combo && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                !(key->modifiers() & Qt::AltModifier) && !combo->view()->isVisible()) {
                // A fresh event is sent to the grid after the focus has moved there, so the grid
                // changes its current row as if the key had been pressed in it. Returning true
                // keeps the key from the box.
                QKeyEvent move(QEvent::KeyPress, key->key(), key->modifiers());
                FGrid->setFocus();
                QApplication::sendEvent(FGrid, &move);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(Object, Event);
    }

    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                              const QModelIndex &) const override
    {
        // The editor covers the whole cell, and the row height set in the frame's constructor is
        // matched to that.
        Editor->setGeometry(Option.rect);
    }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const TOption *option = Index.row() >= 1 ? OptionOf(Index) : nullptr;
        // The cell's text is a mark byte, not something to read, so the background and selection
        // are drawn with the text removed and the check box goes on top.
        if (option && Index.column() == 1) {
            QStyleOptionViewItem plain = Option;
            initStyleOption(&plain, Index);
            plain.text.clear();
            QStyle *style = Option.widget ? Option.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &plain, Painter, Option.widget);
            PaintCheckBox(Painter, Option, ToBytes(Index.data().toString()) == QByteArray(1, MarkedRow));
            return;
        }
        // Draws a copy of the style option with dots in place of the text; the value in the model
        // is untouched. An empty value stays empty, so it can be seen whether a password is set at
        // all.
        if (option && Index.column() == 2 && IsSecretParameter(option->OptionIndex)) {
            QStyleOptionViewItem masked = Option;
            initStyleOption(&masked, Index);
            if (!masked.text.isEmpty())
                masked.text = Mask;
            QStyle *style = Option.widget ? Option.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &masked, Painter, Option.widget);
            return;
        }
        QStyledItemDelegate::paint(Painter, Option, Index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        // Gives the name column the button colour, so it looks like a fixed column beside the
        // editable values.
        if (Index.column() == 0)
            Option->backgroundBrush = Option->palette.button();
    }

private:
    TStringGrid *FGrid;
};

// The column header: the mark column's header shows its mark (the byte A8 or FE of the fixed cell) as a
// check box, as the rows show theirs.
class TMarkHeader : public QHeaderView {
public:
    explicit TMarkHeader(TStringGrid *Grid) : QHeaderView(Qt::Horizontal, Grid), FGrid(Grid) {}

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int Logical) const override
    {
        // Only the mark column is drawn specially; the other titles keep the usual painting.
        if (Logical != 1) {
            QHeaderView::paintSection(Painter, Rect, Logical);
            return;
        }
        // First an empty header section for the frame and background, then the box over it.
        // Clearing the text keeps the mark byte from appearing as a letter.
        QStyleOptionHeader header;
        initStyleOption(&header);
        header.rect = Rect;
        header.section = Logical;
        header.text.clear();
        style()->drawControl(QStyle::CE_Header, &header, Painter, this);
        // PaintCheckBox expects an item option, so a small one is made up from the header's
        // rectangle and palette. The state comes from cell (1, 0), the same cell ToggleAll
        // changes.
        QStyleOptionViewItem box;
        box.rect = Rect;
        box.widget = FGrid;
        box.palette = palette();
        PaintCheckBox(Painter, box, ToBytes(FGrid->Cell(1, 0)) == QByteArray(1, MarkedRow));
    }

private:
    TStringGrid *FGrid;
};

} // namespace

// ---- the frame ----

std::function<QByteArrayList()> TPrinterSettingsFrame::WiFiNetworks = [] { return GetWiFiNetworks(); };
// Replaceable, like WiFiNetworks, so the dialog can be swapped for another source of text. Text
// comes in as the previous search and is changed only on confirmation; false means cancelled.
std::function<bool(QString &Text)> TPrinterSettingsFrame::SearchPrompt = [](QString &Text) {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        QApplication::activeWindow(), TranslateText(QStringLiteral("Wyszukaj parametr")),
        TranslateText(QStringLiteral("Nazwa parametru ma zawierać tekst")), QLineEdit::Normal, Text, &ok);
    if (ok)
        Text = answer;
    return ok;
};

TPrinterSettingsFrame::TPrinterSettingsFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TPrinterSettingsFrameSpec, Parent)
{
    // The base class has already created the controls from the specification, so the grid is
    // looked up by name rather than made here. The rest of the constructor relies on it being
    // found.
    Grid = qobject_cast<TStringGrid *>(Control(QStringLiteral("Grid")));
    auto *delegate = new TPrinterSettingsDelegate(Grid);
    Grid->setItemDelegate(delegate);
    // CurrentChanged opens an editor as soon as a value cell becomes current, by arrow key, click
    // or search. Many editors are therefore opened without any intent to edit, which is why the
    // edited flag exists.
    Grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setWordWrap(false);
    {
        // Rows take their height from a throwaway combo box, so an editor fits its cell under the
        // current style and font. The block ends the probe's life at once.
        QComboBox probe;
        Grid->verticalHeader()->setDefaultSectionSize(probe.sizeHint().height() - 1);
    }
    Grid->verticalHeader()->hide();
    // Keys arrive at the grid, while resizing and the wheel arrive at its viewport, so eventFilter
    // has to watch both.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    // A press in the mark column flips the row at once; it needs no editor, as createEditor gives
    // none there.
    connect(Grid, &QTableWidget::cellPressed, this, [this](int Row, int Col) {
        if (Col == 1)
            ToggleRow(Row);
    });
    // The header is replaced before anything is connected to it or placed on it, because the
    // signals and the two buttons must belong to the header that stays.
    auto *header = new TMarkHeader(Grid);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    Grid->setHorizontalHeader(header);
    header->show();
    // A click on the mark title switches all rows, and one on the name title starts a search. The
    // value title does nothing.
    connect(header, &QHeaderView::sectionClicked, this, [this](int Section) {
        if (Section == 1)
            ToggleAll();
        else if (Section == 0)
            Search(true);
    });
    // A scroll by the scroll bars hides the editor; a scroll that follows the current cell keeps the editor
    // the new cell opens (the view moves it with the cell).
    connect(Grid->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { HideEditors(); });
    connect(Grid->horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { HideEditors(); });
    // Row 0 holds the titles, and the header paints its mark from there, so a change in it needs a
    // repaint of the header. The accessible texts of the changed rows are renewed at the same
    // time.
    connect(Grid->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &TopLeft, const QModelIndex &BottomRight) {
                if (TopLeft.row() == 0)
                    ShowHeaderMark();
                MaskAccessibleSecrets(TopLeft.row(), BottomRight.row());
            });
    // Covers the cells filled before the connection above existed; later changes are caught by the
    // signal.
    MaskAccessibleSecrets(1, Grid->rowCount() - 1);
    // The context includes child widgets, so F3 repeats the search while a value editor has the
    // focus, too.
    auto *f3 =
        new QShortcut(QKeySequence(Qt::Key_F3), Grid, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f3, &QShortcut::activated, this, [this] { Search(false); });

    auto *hover = new TBlueWhileHovered(this);
    // Makes a button as a child of the header, so it lies on the title row and is destroyed with
    // it. Tab focus only: a click does not take the keyboard away from the grid.
    auto flat = [header, hover](const QString &Name, const QString &Caption) {
        auto *button = new QToolButton(header);
        button->setObjectName(Name);
        button->setText(Caption);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(hover);
        return button;
    };
    Find = flat(QStringLiteral("Find"), QStringLiteral("Wyszukaj..."));
    RepeatFind = flat(QStringLiteral("RepeatFind"), QStringLiteral("Następny"));
    connect(Find, &QToolButton::clicked, this, [this] { Search(true); });
    connect(RepeatFind, &QToolButton::clicked, this, [this] { Search(false); });
    // Dragging a column border moves the right edge the buttons are aligned to.
    connect(header, &QHeaderView::sectionResized, this, [this] { PlaceFindButtons(); });
    ShowHeaderMark();
    Translate();
}

bool TPrinterSettingsFrame::SettingsRead() const
{
    // True once an answer has been parsed in this form, whatever it contained.
    return State().Ints.value(QStringLiteral("SettingsRead")) != 0;
}

void TPrinterSettingsFrame::ReadSettings()
{
    // Without a link the call does nothing; with one it acts like a press of the read button and
    // uses the version chosen in the form.
    if (CommunicationObject)
        ButtonReadClick();
}

void TPrinterSettingsFrame::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendOrReadFrame::SetCommunicationObject(Link);
    // The link's views and log mask the password and PIN values of the parameter answers.
    if (Link && Link != FRuleLink) {
        FRuleLink = Link;
        Link->AddAnswerSecretRule(&ParameterAnswerSecrets);
    }
}

void TPrinterSettingsFrame::ProcessAnswer(const QByteArray &Answer)
{
    // Closes the editor before the answer is put in, so a pending edit cannot be written over a
    // value that has just been read.
    HideEditors();
    TSpecSendOrReadFrame::ProcessAnswer(Answer);
    // Filled by Parse during the base call above, so it must not be read earlier. An empty list
    // means that nothing needs a warning.
    const QList<QByteArray> numbers = State().Lists.value(QStringLiteral("OutOfRange"));
    if (numbers.isEmpty())
        return;
    const QString list = FromBytes(numbers.join(", "));
    TMessageRequest box;
    box.Kind = TMessageKind::Warning;
    box.Caption = TranslateText(rstrOutOfRangeCaption);
    box.Text =
        FormatMessage(TranslateText(numbers.size() == 1 ? rstrOutOfRangeOne : rstrOutOfRangeMany), {list});
    MessageBoxes().Show(box);
}

QWidget *TPrinterSettingsFrame::ValueEditor() const
{
    // The cast holds because the constructor installs this delegate. The result is null while no
    // editor is open, also for a row without a known parameter.
    return static_cast<TPrinterSettingsDelegate *>(Grid->itemDelegate())->Open;
}

// Ends editing from outside the view: commit, then close. An edited value is saved and an
// untouched one is not, as setModelData decides. Called before actions that scroll, resize,
// search, replace the state or use the files.
void TPrinterSettingsFrame::HideEditors()
{
    auto *delegate = static_cast<TPrinterSettingsDelegate *>(Grid->itemDelegate());
    if (QWidget *editor = delegate->Open) {
        // Cleared before the signals are sent, because closing may lead back here through focus or
        // layout changes, and a second pass must find nothing to close.
        delegate->Open = nullptr;
        emit delegate->commitData(editor);
        // NoHint asks the view not to open a neighbouring cell's editor in turn.
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// With Prompt it asks for a text first; without it, it goes on with the last one. A miss leaves
// the current cell where it is.
void TPrinterSettingsFrame::Search(bool Prompt)
{
    HideEditors();
    if (Prompt) {
        // Works on a copy, so cancelling the dialog keeps the earlier search text for F3.
        QString text = FSearchText;
        if (!SearchPrompt || !SearchPrompt(text))
            return;
        // Stored in the form FindParameterRow compares with, since that function does not convert
        // its argument.
        FSearchText = UpperAsciiOnly(text);
    }
    // Ends a repeat before any search was made, and also a prompt confirmed with nothing in it.
    if (FSearchText.isEmpty())
        return;
    const int row = FindParameterRow(State()["Grid"], Grid->currentRow(), FSearchText);
    if (row < 0)
        return;
    // Making the value cell current opens its editor through the CurrentChanged trigger, so
    // ValueEditor below normally has something to return. The scroll then brings the start of the
    // row, with its name, into view.
    Grid->setCurrentCell(row, 2);
    Grid->scrollToItem(Grid->item(row, 0));
    // The found row's editor takes the focus (a focus moved away from it would close it).
    if (QWidget *editor = ValueEditor())
        editor->setFocus();
    else
        Grid->setFocus();
}

void TPrinterSettingsFrame::ToggleRow(int Row)
{
    // The mark is changed in a copy of the state, and SetState brings it to the widget. Rows
    // without a parameter number, the titles included, are left alone.
    TFrameState s = State();
    TControlState &grid = s["Grid"];
    if (RowParameter(grid, Row) < 0)
        return;
    grid.SetCell(1, Row, ToggledCheckCell(grid.Cell(1, Row)));
    SetState(s);
}

void TPrinterSettingsFrame::ToggleAll()
{
    HideEditors();
    TFrameState s = State();
    TControlState &grid = s["Grid"];
    // The new mark comes from the title's own box, not from the rows, so rows with mixed marks all
    // end up the same. The first call on an unmarked title marks everything and the next one
    // clears it.
    const QByteArray mark = ToggledCheckCell(grid.Cell(1, 0));
    for (int row = 0; row < grid.RowCount(); ++row)
        if (row == 0 || RowParameter(grid, row) >= 0)
            grid.SetCell(1, row, mark);
    SetState(s);
}

void TPrinterSettingsFrame::MaskAccessibleSecrets(int From, int To)
{
    // What assistive technology reads of a password cell is the mask the cell shows, never the value.
    for (int row = std::max(1, From); row <= To && row < Grid->rowCount(); ++row) {
        const QString name = Grid->Cell(0, row);
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int index = colon >= 1 ? name.left(colon).trimmed().toInt(&ok) : -1;
        if (!ok)
            continue;
        QTableWidgetItem *item = Grid->item(row, 2);
        if (index < 0 || !IsSecretParameter(index) || !item)
            continue;
        const QString shown = item->text().isEmpty() ? QString() : Mask;
        // Setting the role makes the model report a change, which calls this method again. The
        // comparison ends that circle: on the second pass the text is already equal.
        if (item->data(Qt::AccessibleTextRole).toString() != shown)
            item->setData(Qt::AccessibleTextRole, shown);
    }
}

void TPrinterSettingsFrame::ShowHeaderMark()
{
    Grid->horizontalHeader()->viewport()->update();
}

void TPrinterSettingsFrame::PlaceFindButtons()
{
    QHeaderView *header = Grid->horizontalHeader();
    // The right edge of the name column in viewport coordinates, so horizontal scrolling is
    // included. With the edge at 300 and widths of 60 and 80, the repeat button starts at 240 and
    // the search button at 160.
    const int right = header->sectionViewportPosition(0) + header->sectionSize(0);
    const int height = header->height();
    const int repeatWidth = RepeatFind->sizeHint().width();
    const int findWidth = Find->sizeHint().width();
    RepeatFind->setGeometry(right - repeatWidth, 0, repeatWidth, height);
    Find->setGeometry(right - repeatWidth - findWidth, 0, findWidth, height);
}

void TPrinterSettingsFrame::resizeEvent(QResizeEvent *Event)
{
    // The cells are about to move, so the editor is closed while its place is still valid.
    HideEditors();
    TSpecSendOrReadFrame::resizeEvent(Event);
}

void TPrinterSettingsFrame::LayoutColumns()
{
    // The first layout: the value 150 pixels, the mark as wide as a row is high, the name the rest; later
    // changes of the width go half to the name and half to the value.
    const int width = Grid->viewport()->width();
    // A grid not laid out yet has no width; starting from zero would fix wrong base widths for
    // good.
    if (width <= 0)
        return;
    if (FGridWidth == 0) {
        FCol2 = 150;
        FCol1 = Grid->verticalHeader()->defaultSectionSize();
        // At a width of 600 and rows 24 high this gives 600 - 24 - 150 - 4 = 422 for the name. The
        // base widths are kept as they are from then on.
        FCol0 = std::max(100, width - FCol1 - FCol2 - 4);
        FGridWidth = width;
    }
    // Measured against the first width and not the last one, so rounding does not add up over many
    // resizes. Growing from 600 to 701 gives 101: the name gets 50 and becomes 472, the value gets
    // 51 and becomes 201. Widths dragged by hand are replaced at the next resize.
    const int change = width - FGridWidth;
    Grid->setColumnWidth(0, std::max(100, FCol0 + change / 2));
    Grid->setColumnWidth(1, FCol1);
    Grid->setColumnWidth(2, std::max(60, FCol2 + change - change / 2));
    PlaceFindButtons();
}

bool TPrinterSettingsFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    // Returns false because the viewport still has to handle the resize itself.
    if (Watched == Grid->viewport() && Event->type() == QEvent::Resize) {
        HideEditors();
        LayoutColumns();
        return false;
    }
    if (Watched == Grid->viewport() && Event->type() == QEvent::Wheel) {
        // One line per notch; the editor goes first.
        HideEditors();
        // Only the sign counts, so one event moves one step whatever its size; a purely horizontal
        // movement has 0 here and scrolls nothing. Returning true keeps the grid from scrolling a
        // second time by its own rule.
        const int delta = static_cast<QWheelEvent *>(Event)->angleDelta().y();
        if (delta != 0)
            Grid->verticalScrollBar()->setValue(Grid->verticalScrollBar()->value() + (delta < 0 ? 1 : -1));
        return true;
    }
    if (Watched == Grid && Event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_F3) {
            Search(false);
            return true;
        }
        // In the mark column the space bar flips the row, the keyboard counterpart of the click.
        // In other columns it goes on to the grid, where it can start editing.
        if (key->key() == Qt::Key_Space && Grid->currentColumn() == 1) {
            ToggleRow(Grid->currentRow());
            return true;
        }
    }
    return TSpecSendOrReadFrame::eventFilter(Watched, Event);
}

void TPrinterSettingsFrame::ButtonClicked(const QString &Name)
{
    // The two file buttons belong to this frame; sending, reading and others are left to the base
    // class.
    if (Name == QLatin1String("Save"))
        SaveFile();
    else if (Name == QLatin1String("Load"))
        LoadFile();
    else
        TSpecSendOrReadFrame::ButtonClicked(Name);
}

namespace {

const QString FileFilter = QStringLiteral("Pliki parametrów drukarki (*.cfg);;Wszystkie pliki (*.*)");

} // namespace

void TPrinterSettingsFrame::SaveFile()
{
    // Closing the editor first brings its value into the grid, and so into the state that is
    // written below.
    HideEditors();
    const QString file =
        ChooseFile({TFileDialogKind::Save,
                    TranslateText(QStringLiteral("Do jakiego pliku zapisać parametry pracy drukarki?")),
                    FileFilter,
                    QStringLiteral("cfg"),
                    {}});
    if (file.isEmpty())
        return;
    try {
        // The file holds passwords and PINs as its format requires: only its owner may read it.
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // A new file is created empty with the narrow permissions before any value goes in, so
        // there is no moment when others could read the passwords.
        if (!QFile::exists(file) && !SaveWholeFile(file, QByteArray(), owner))
            throw Exception(rstrPrinterSettingsSaveFailed);
        // An existing file may have wider permissions, so they are narrowed before the write; if
        // that fails, nothing is written.
        if (!QFile::setPermissions(file, owner))
            throw Exception(rstrPrinterSettingsSaveFailed);
        TIniFile ini(file);
        WritePrinterSettingsFile(ini, State()["Grid"]);
        // Repeated after the write, in case writing has put a new file in the place of the old
        // one.
        QFile::setPermissions(file, owner);
    } catch (const Exception &) {
        ShowPlainMessage(TranslateText(rstrPrinterSettingsSaveFailed));
    }
}

void TPrinterSettingsFrame::LoadFile()
{
    // The editor is closed before the dialog, so its value is part of the state onto which the
    // file is laid.
    HideEditors();
    const QString file =
        ChooseFile({TFileDialogKind::Open,
                    TranslateText(QStringLiteral("Z jakiego pliku odczytać parametry pracy drukarki?")),
                    FileFilter,
                    QStringLiteral("cfg"),
                    {}});
    if (file.isEmpty())
        return;
    // The INI class reads a file it cannot open as an empty one: that is a failure here.
    if (QFile probe(file); !probe.open(QIODevice::ReadOnly)) {
        ShowPlainMessage(TranslateText(rstrPrinterSettingsLoadFailed));
        return;
    }
    try {
        // The file is read into a copy, and SetState follows only when that has succeeded. A
        // failure halfway therefore leaves the form as it was, with the message as the only
        // effect.
        TFrameState s = State();
        const TIniFile ini(file);
        ReadPrinterSettingsFile(ini, s["Grid"]);
        SetState(s);
    } catch (const Exception &) {
        ShowPlainMessage(TranslateText(rstrPrinterSettingsLoadFailed));
    }
}

} // namespace console
