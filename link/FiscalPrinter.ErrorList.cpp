/*
 * Turns numeric device error codes into Polish messages and raises them as exceptions. Each known
 * code has its own string variable, and one table pairs the code with the address of that string.
 * A lookup walks the table and returns the text with the code appended, or a generic text holding
 * the number when no row matches. The raising function wraps that result in a second template and
 * throws it. Both templates are filled by a small printf-like formatter, while the table texts are
 * never used as formats. The strings and the table are shared, and the functions here only read
 * them.
 */
#include "FiscalPrinter.ErrorList.h"

// Fallback text for codes that have no row in the table. The formatter treats %d just like %s, so
// the caller has to hand over the number already converted to text. Without the marker the number
// would silently disappear from the message.
QString rstrUnknownError = QStringLiteral("Nieznany błąd (%d)");
// Frame around a finished message: a heading, a blank line made by the two CR LF pairs, then the
// message in double quotes. The single %s takes the complete text, including its code suffix, so
// the code ends up inside the quotes.
QString rstrDeviceError = QStringLiteral("Urządzenie zgłosiło błąd:\r\n\r\n\"%s\"");

// The variable name carries the code padded to four digits, so 0001 belongs to code 1 and 0058 to
// code 58. Nothing but the table links the two, so a new string has no effect until a row points
// to it. The Polish letters depend on the compiler reading this source in the encoding it is saved
// in.
QString rstrStdError0001 = QStringLiteral("Niezaprogramowany zegar");
// The same wording is used for code 1032. Only the number appended by the lookup tells the two
// apart in a log or a dialog.
QString rstrStdError0002 = QStringLiteral("Błąd transmisji");
QString rstrStdError0003 = QStringLiteral("Błąd ilości parametrów");
QString rstrStdError0004 = QStringLiteral("Błąd parametru");
QString rstrStdError0005 = QStringLiteral("Błąd zegara");
QString rstrStdError0006 = QStringLiteral("Błąd modułu fiskalnego");
QString rstrStdError0007 = QStringLiteral("Błąd daty");
QString rstrStdError0008 = QStringLiteral("Sprzedaż musi być zerowa");
QString rstrStdError0009 = QStringLiteral("Błąd operacji wejścia/wyjścia");
QString rstrStdError0010 = QStringLiteral("Niedozwolona zmiana czasu");
QString rstrStdError0011 = QStringLiteral("Nieprawidłowa ilość stawek PTU");
QString rstrStdError0012 = QStringLiteral("Błąd nagłówka");
QString rstrStdError0013 = QStringLiteral("Nie można refiskalizować urządzenia");
QString rstrStdError0014 = QStringLiteral("Nie można zapisać nagłówka");
QString rstrStdError0015 = QStringLiteral("Błąd tekstu paragonu");
QString rstrStdError0016 = QStringLiteral("Błąd nazwy towaru");
QString rstrStdError0017 = QStringLiteral("Błąd ilości towaru");
QString rstrStdError0018 = QStringLiteral("Błąd stawki PTU towaru");
QString rstrStdError0019 = QStringLiteral("Błąd ceny towaru");
QString rstrStdError0020 = QStringLiteral("Błąd wartości towaru");
QString rstrStdError0021 = QStringLiteral("Paragon nie został rozpoczęty");
QString rstrStdError0022 = QStringLiteral("Błąd opercji STORNO");
QString rstrStdError0023 = QStringLiteral("Błąd liczby linii paragonu");
QString rstrStdError0024 = QStringLiteral("Przepełnienie bufora wydruku");
QString rstrStdError0025 = QStringLiteral("Nieprawidłowy tekst lub nazwa kasjera");
QString rstrStdError0026 = QStringLiteral("Błąd kwoty WPŁATA");
QString rstrStdError0027 = QStringLiteral("Błąd kwoty SUMA lub RABAT");
QString rstrStdError0028 = QStringLiteral("Przepełnienie totalizera sprzedaży");
QString rstrStdError0029 = QStringLiteral("Próba zakończenia nie rozpoczętego paragonu");
QString rstrStdError0030 = QStringLiteral("Nieprawidłowa wartość płatności");
QString rstrStdError0031 = QStringLiteral("Przepełnienie stanu gotówki");
// Reads as a notice that a negative cash balance was replaced by zero, not as a refusal. The code
// here has no notion of severity: if this code is passed to the raising function, it throws
// exactly as for any other, so a caller that wants milder treatment must decide by the number
// beforehand.
QString rstrStdError0032 = QStringLiteral("Ujemny stan kasy został zastąpiony zerowym");
QString rstrStdError0033 = QStringLiteral("Błąd tekstu zmiany kasjera");
QString rstrStdError0034 = QStringLiteral("Nieprawidłowa wartość lub tekst");
QString rstrStdError0035 = QStringLiteral("Sprzedaż zerowa");
QString rstrStdError0036 = QStringLiteral("Istnieje zapis o tej dacie");
// Reports a cancelled operation. It is an ordinary table entry and unrelated to
// EInterruptedByUser, which stands for the user stopping a progress display.
QString rstrStdError0037 = QStringLiteral("Operacja anulowana");
QString rstrStdError0038 = QStringLiteral("Błąd nazwy");
QString rstrStdError0039 = QStringLiteral("Błąd symbolu stawki PTU");
QString rstrStdError0040 = QStringLiteral("Nie zaprogramowany nagłówek");
QString rstrStdError0041 = QStringLiteral("Nieprawidłowy numer kasy");
QString rstrStdError0042 = QStringLiteral("Nieprawidłowy numer kasjera");
QString rstrStdError0043 = QStringLiteral("Nieprawidłowy numer paragonu");
QString rstrStdError0044 = QStringLiteral("Nieprawidłowa nazwa klienta");
QString rstrStdError0045 = QStringLiteral("Błąd pola Terminal");
QString rstrStdError0046 = QStringLiteral("Nieprawidłowa nazwa karty kredytowej");
QString rstrStdError0047 = QStringLiteral("Nieprawidłowy numer karty kredytowej");
QString rstrStdError0048 = QStringLiteral("Nieprawidłowy miesiąc ważności karty kredytowej");
QString rstrStdError0049 = QStringLiteral("Nieprawidłowy rok ważności karty kredytowej");
QString rstrStdError0050 = QStringLiteral("Błąd pola Kod Autoryzacji");
QString rstrStdError0051 = QStringLiteral("Nieprawidłowa kwota");
QString rstrStdError0052 = QStringLiteral("Niepusta tablica wycen");
QString rstrStdError0053 = QStringLiteral("Wartość niezgodna z wyceną");
QString rstrStdError0054 = QStringLiteral("Brak wyceny leku");
QString rstrStdError0055 = QStringLiteral("Brak opisu leku");
QString rstrStdError0056 = QStringLiteral("Błąd kwoty OPŁATA");
QString rstrStdError0057 = QStringLiteral("Przepełnienie tablicy wycen");
QString rstrStdError0058 = QStringLiteral("Bufor offline pełny");
// The numbering jumps from 58 to 80. Codes 59 to 79 have no string and no row, so they produce the
// fallback text; code 60, for example, gives "Nieznany błąd (60)".
QString rstrStdError0080 = QStringLiteral("Błąd bazy przy zmianie stawek VAT");
QString rstrStdError0081 = QStringLiteral("Błąd zadania wydrukowania bazy");
QString rstrStdError0082 = QStringLiteral("Rozkaz niedozwolony w bieżącym stanie urządzenia");
QString rstrStdError0083 = QStringLiteral("Zła wartość kaucji");
QString rstrStdError0084 = QStringLiteral("Przekroczona maksymalna ilość napisów");
// Codes 85 to 89 are another gap and also end in the fallback text.
QString rstrStdError0090 = QStringLiteral("Transakcja tylko kaucjami - nie może być towarów");
QString rstrStdError0091 = QStringLiteral("Została wysłana forma płatności -  nie może być towarów");
QString rstrStdError0092 = QStringLiteral("Przepełnienie bazy towarowej");
// The "$b" is plain text. The formatter reacts only to the percent sign, and table texts reach it
// as arguments, not as formats, so the two characters are shown as they stand.
QString rstrStdError0093 = QStringLiteral("Błąd anulowania formy płatności $b");
QString rstrStdError0094 = QStringLiteral("Przepełnienie kwoty sprzedaży");
QString rstrStdError0095 = QStringLiteral("Drukarka w trybie transakcji - operacja niedozwolona");
QString rstrStdError0096 = QStringLiteral("Anulowanie na skutek przekroczenia czasu");
QString rstrStdError0097 = QStringLiteral("Słaby akumulator - nie można sprzedawać");
QString rstrStdError0098 = QStringLiteral("Błąd zwory serwisowej");
QString rstrStdError0099 = QStringLiteral("Niedozwolony rozkaz");
// After 99 the next known codes are 500 to 503; 100 to 499 get the fallback text.
QString rstrStdError0500 = QStringLiteral("Zły typ paragonu");
QString rstrStdError0501 = QStringLiteral("Bilet już otwarty");
QString rstrStdError0502 = QStringLiteral("Nieznana ulga");
QString rstrStdError0503 = QStringLiteral("Rabat zabroniony");
// Codes 504 to 997 have no text of their own. From here the numbers run without a gap through
// 1140.
QString rstrStdError0998 = QStringLiteral("Urządzenie w trybie administracyjnym");
// Out of paper is reported by two codes, this one and 1037, with identical wording. Code that
// reacts to the condition has to test both numbers, since comparing message texts would fail on
// the differing suffix.
QString rstrStdError0999 = QStringLiteral("Brak papieru");
QString rstrStdError1000 = QStringLiteral("Błąd inicjalizacji");
QString rstrStdError1001 = QStringLiteral("Błąd pamięci RAM");
QString rstrStdError1002 = QStringLiteral("Paragon jest już rozpoczęty");
QString rstrStdError1003 = QStringLiteral("Brak identyfikatora stawki PTU");
QString rstrStdError1004 = QStringLiteral("Nieprawidłowy rabat");
QString rstrStdError1005 = QStringLiteral("Nieprawidłowe dane");
QString rstrStdError1006 = QStringLiteral("Drukarka nie jest w trybie fiskalnym");
QString rstrStdError1007 = QStringLiteral("Nie zaprogramowane stawki PTU");
QString rstrStdError1008 = QStringLiteral("Pamięć fiskalna pełna");
// Same text as code 1001. Both rows are kept so that each number is recognised and shown with its
// own suffix.
QString rstrStdError1009 = QStringLiteral("Błąd pamięci RAM");
QString rstrStdError1010 = QStringLiteral("Błąd bazy PLU");
QString rstrStdError1011 = QStringLiteral("Błąd nagłówka");
QString rstrStdError1012 = QStringLiteral("Błąd danych kasjera");
QString rstrStdError1013 = QStringLiteral("Błąd stanu kasy");
QString rstrStdError1014 = QStringLiteral("Błąd aktualizacji danych");
QString rstrStdError1015 = QStringLiteral("Nie zaprogramowany numer unikatowy");
QString rstrStdError1016 = QStringLiteral("Brak pamięci fiskalnej");
QString rstrStdError1017 = QStringLiteral("Brak mechanizmu drukującego");
QString rstrStdError1018 = QStringLiteral("Brak wyświetlacza klienta");
QString rstrStdError1019 = QStringLiteral("Pamięć fiskalna została wymieniona");
QString rstrStdError1020 = QStringLiteral("Identyczne stawki PTU są już zaprogramowane");
QString rstrStdError1021 = QStringLiteral("Urządzenie jest w trybie tylko do odczytu");
QString rstrStdError1022 = QStringLiteral("Nierozpoznany rozkaz");
QString rstrStdError1023 = QStringLiteral("Nieprawidłowy rozkaz");
QString rstrStdError1024 = QStringLiteral("Błąd zakresu raportu");
QString rstrStdError1025 = QStringLiteral("Brak danych raportu w podanym zakresie");
QString rstrStdError1026 = QStringLiteral("Przepełnienie bufora transmisji");
QString rstrStdError1027 = QStringLiteral("Nie zakończony tryb fiskalny");
QString rstrStdError1028 = QStringLiteral("Błąd danych w pamięci fiskalnej");
QString rstrStdError1029 = QStringLiteral("Przekroczony limit pamięci fiskalnej");
QString rstrStdError1030 = QStringLiteral("Błąd mapy pamięci fiskalnej");
QString rstrStdError1031 = QStringLiteral("Rozkaz wysłany w niewłaściwym trybie");
QString rstrStdError1032 = QStringLiteral("Błąd transmisji");
QString rstrStdError1033 = QStringLiteral("Błąd komunikacji z pamięcią fiskalną");
QString rstrStdError1034 = QStringLiteral("Drukarka jest zajęta");
QString rstrStdError1035 = QStringLiteral("Błąd loga graficznego");
QString rstrStdError1036 = QStringLiteral("Nieprawidłowe logo graficzne");
QString rstrStdError1037 = QStringLiteral("Brak papieru");
QString rstrStdError1038 = QStringLiteral("Błąd zapisu kopii elektronicznej");
QString rstrStdError1039 = QStringLiteral("Błąd instalacji karty pamięci");
QString rstrStdError1040 = QStringLiteral("Karta pamięci jest zamknięta");
// This wording occurs three times, for 1041, 1059 and 1060. A change of wording or a translation
// has to be made in each of the variables, because they are separate strings and not aliases.
QString rstrStdError1041 = QStringLiteral("Błąd weryfikacji kopii elektronicznej");
QString rstrStdError1042 = QStringLiteral("Pamięć podręczna pełna");
QString rstrStdError1043 = QStringLiteral("Kopia elektroniczna oczekuje na zapis");
QString rstrStdError1044 = QStringLiteral("Błąd wydruku z kopii elektronicznej");
QString rstrStdError1045 = QStringLiteral("Brak karty pamięci kopii elektronicznej");
QString rstrStdError1046 = QStringLiteral("Brak danych kopii elektronicznej");
QString rstrStdError1047 = QStringLiteral("Karta pamięci kopii elektronicznej nie jest przygotowana");
QString rstrStdError1048 = QStringLiteral("Błąd zamykania karty pamięci kopii elektronicznej");
QString rstrStdError1049 = QStringLiteral("Błąd otwierania karty pamięci kopii elektronicznej");
QString rstrStdError1050 = QStringLiteral("Błąd pliku id.txt");
QString rstrStdError1051 = QStringLiteral("Błąd pliku no.txt");
QString rstrStdError1052 = QStringLiteral("Błąd odtwarzania bazy plików");
QString rstrStdError1053 = QStringLiteral("Błędne hasło karty pamięci");
QString rstrStdError1054 = QStringLiteral("Brak dostępu");
// Codes 1055 and 1056 share one text, so the messages differ only in their endings, "(1055)" and
// "(1056)".
QString rstrStdError1055 = QStringLiteral("Błąd pamięci podręcznej");
QString rstrStdError1056 = QStringLiteral("Błąd pamięci podręcznej");
QString rstrStdError1057 = QStringLiteral("Błąd bazy kart kopii elektronicznej");
QString rstrStdError1058 = QStringLiteral("Błąd bazy plików kopii elektonicznej");
QString rstrStdError1059 = QStringLiteral("Błąd weryfikacji kopii elektronicznej");
QString rstrStdError1060 = QStringLiteral("Błąd weryfikacji kopii elektronicznej");
QString rstrStdError1061 = QStringLiteral("Błąd formatowania karty pamięci");
QString rstrStdError1062 = QStringLiteral("Błąd dostępu do wewnętrznej karty pamięci");
QString rstrStdError1063 = QStringLiteral("Błąd linii wewnętrznej kopii elektronicznej");
QString rstrStdError1064 = QStringLiteral("Błąd weryfikacji wewnętrznej kopii elektronicznej");
QString rstrStdError1065 = QStringLiteral("Brak bieżącej karty pamięci");
QString rstrStdError1066 = QStringLiteral("Błąd stanu kopii zapasowej");
QString rstrStdError1067 = QStringLiteral("Błąd podpisu kopii zapasowej");
QString rstrStdError1068 = QStringLiteral("Błąd danych weryfikowanego zapisu");
QString rstrStdError1069 = QStringLiteral("Błąd weryfikacji zapisu");
QString rstrStdError1070 = QStringLiteral("Błąd graficznego nagłówka wydruku");
QString rstrStdError1071 = QStringLiteral("Niezakończony miesiąc");
QString rstrStdError1072 = QStringLiteral("Dane z nieobsługiwanego urządzenia");
QString rstrStdError1073 = QStringLiteral("Błąd grafik wydruku");
QString rstrStdError1074 = QStringLiteral("Błędna grafika wydruku");
QString rstrStdError1075 = QStringLiteral("Błędna grafika");
QString rstrStdError1076 = QStringLiteral("Grafika już zaprogramowana");
QString rstrStdError1077 = QStringLiteral("Pamięć podręczna musi być pusta");
QString rstrStdError1078 = QStringLiteral("Błąd transakcji SQL");
QString rstrStdError1079 = QStringLiteral("Pamięć na reklamy pełna");
QString rstrStdError1080 = QStringLiteral("Lista reklam pełna");
QString rstrStdError1081 = QStringLiteral("Błąd zapisu kopii elektronicznej animacji");
QString rstrStdError1082 = QStringLiteral("Błąd bazy PLU");
QString rstrStdError1083 = QStringLiteral("Reklama w użyciu");
QString rstrStdError1084 = QStringLiteral("Niedozwolona wersja programu");
QString rstrStdError1085 = QStringLiteral("Niezgodność daty / czasu z ostatnim zapisem w pamieci fiskalnej");
// Tells the user to run an overdue daily report. Code 1116 carries the same text, so handling tied
// to this condition has to cover both numbers.
QString rstrStdError1086 = QStringLiteral("Wykonaj zaległy raport dobowy");
QString rstrStdError1087 = QStringLiteral("Błąd bazy danych dokumentów");
QString rstrStdError1088 = QStringLiteral("Brak połączenia z bazą danych dokumentów");
QString rstrStdError1089 = QStringLiteral("Błąd stanu bazy danych dokumentów");
QString rstrStdError1090 = QStringLiteral("Brak miejsca w bazie danych dokumentów");
QString rstrStdError1091 = QStringLiteral("Błąd indeksu bazy danych");
QString rstrStdError1092 = QStringLiteral("Brak pozycji paragonu");
QString rstrStdError1093 = QStringLiteral("Błąd stanu statusu procesów");
QString rstrStdError1094 = QStringLiteral("Błąd konfiguracji harmonogramu");
QString rstrStdError1095 = QStringLiteral("Błąd fiskalizacji");
QString rstrStdError1096 = QStringLiteral("Błąd połaczenia z modułem TPM");
QString rstrStdError1097 = QStringLiteral("Nieprawidłowy adres serwera DNS");
QString rstrStdError1098 = QStringLiteral("Brak NIPu nabywcy");
QString rstrStdError1099 = QStringLiteral("Błąd zapisu do bazy danych dokumentów");
QString rstrStdError1100 = QStringLiteral("Blokada sprzedaży");
QString rstrStdError1101 = QStringLiteral("Brak informacji o kupującym");
QString rstrStdError1102 = QStringLiteral("Brak dostępu do bazy danych dokumentów");
QString rstrStdError1103 = QStringLiteral("Błąd certyfikatów TPM");
QString rstrStdError1104 = QStringLiteral("Brak nazwy nabywcy");
QString rstrStdError1105 = QStringLiteral("Błąd weryfikacji sumy kontrolnej aplikacji");
QString rstrStdError1106 = QStringLiteral("Brak aktualizacji do pobrania");
QString rstrStdError1107 = QStringLiteral("Brak aktualizacji do zainstalowania");
QString rstrStdError1108 = QStringLiteral("Brak zasilania");
QString rstrStdError1109 = QStringLiteral("Błędny numer faktury");
QString rstrStdError1110 = QStringLiteral("Błąd zapisu certyfikatów");
QString rstrStdError1111 = QStringLiteral("Osiągnięty limit zerowań RAM");
// Says that the fiscalisation process is finished, while the next code says that it is not. Both
// describe a state, yet both are looked up and raised in the same way as failures.
QString rstrStdError1112 = QStringLiteral("Proces fiskalizacji zakończony");
QString rstrStdError1113 = QStringLiteral("Proces fiskalizacji niezakończony");
QString rstrStdError1114 = QStringLiteral("Błąd zapisu do pamięci fiskalnej");
QString rstrStdError1115 = QStringLiteral("Narzut zabroniony");
QString rstrStdError1116 = QStringLiteral("Wykonaj zaległy raport dobowy");
QString rstrStdError1117 = QStringLiteral("Obniżka/narzut zabroniony");
QString rstrStdError1118 = QStringLiteral("Osiągnięto maksymalną liczbę pozycji biletowych");
QString rstrStdError1119 = QStringLiteral("Wydruk z bazy danych dokumentów jest otwarty");
QString rstrStdError1120 = QStringLiteral("Wydruk z bazy danych dokumentów nie jest otwarty");
QString rstrStdError1121 = QStringLiteral("Wymagane logowanie kasjera");
QString rstrStdError1122 = QStringLiteral("Operacja zabroniona");
QString rstrStdError1123 = QStringLiteral("Błąd logowania");
QString rstrStdError1124 = QStringLiteral("Maksymalna liczba pozycji");
QString rstrStdError1125 = QStringLiteral("Operacja wymaga zalogowanego administratora");
QString rstrStdError1126 = QStringLiteral("Operacja nieudana");
QString rstrStdError1127 = QStringLiteral("Błąd: uszkodzona baza danych");
QString rstrStdError1128 = QStringLiteral("Klucz współdzielony jest nieaktualny");
QString rstrStdError1129 = QStringLiteral("Błąd modułu kryptograficznego");
QString rstrStdError1130 = QStringLiteral("Błąd spójności bazy danych");
QString rstrStdError1131 = QStringLiteral("Brak kluczy współdzielonych");
QString rstrStdError1132 = QStringLiteral("Niezgodny numer unikatowy w certyfikacie kasy");
QString rstrStdError1133 = QStringLiteral("Niezgodny NIP w certyfikacie kasy");
QString rstrStdError1134 = QStringLiteral("Nieważny certyfikat kasy");
QString rstrStdError1135 = QStringLiteral("Błąd ciągłości danych");
QString rstrStdError1136 = QStringLiteral("Błąd sprawdzenia ciągłości danych");
QString rstrStdError1137 = QStringLiteral("Błąd wysyłania logów");
QString rstrStdError1138 = QStringLiteral("Błąd połączenia");
QString rstrStdError1139 = QStringLiteral("Brak miejsca na dane");
QString rstrStdError1140 = QStringLiteral("Za mało gotówki w kasie");
// Codes 1141 to 1499 are not known here and get the fallback text. The block that starts here runs
// without a gap to 1532.
QString rstrStdError1500 = QStringLiteral("Błąd bazy zapasowej spisu treści");
QString rstrStdError1501 = QStringLiteral("Błąd pamięć chroniona pełna");
QString rstrStdError1502 = QStringLiteral("Błąd weryfikacji pamięci chronionej");
QString rstrStdError1503 = QStringLiteral("Zmiana adresu serwera zablokowana");
QString rstrStdError1504 = QStringLiteral("Usługa e-paragonów nie jest aktywowana");
QString rstrStdError1505 = QStringLiteral("Błędna suma kontrolna programu PF");
QString rstrStdError1506 = QStringLiteral("Nieznany kurs waluty");
QString rstrStdError1507 = QStringLiteral("Brak nr rejestracyjnego auta");
QString rstrStdError1508 = QStringLiteral("Błąd nazwy przystanku");
QString rstrStdError1509 = QStringLiteral("Błąd daty/czasu");
QString rstrStdError1510 = QStringLiteral("Nieprawidłowe napięcie zasilania mechanizmu drukującego");
QString rstrStdError1511 = QStringLiteral("Nieprawidłowe podłączenie mechanizmu drukującego");
QString rstrStdError1512 = QStringLiteral("Zbyt wysoka temperatura");
QString rstrStdError1513 = QStringLiteral("Zbyt długi tekst linii dodatkowych");
QString rstrStdError1514 = QStringLiteral("Błąd ulgi");
QString rstrStdError1515 = QStringLiteral("Refundacja zabroniona");
QString rstrStdError1516 = QStringLiteral("Faktura już rozpoczęta");
QString rstrStdError1517 = QStringLiteral("Funkcje apteczne zablokowane");
QString rstrStdError1518 = QStringLiteral("Funkcje biletowe zablokowane");
QString rstrStdError1519 = QStringLiteral("Urządzenie w trybie niefiskalnym");
QString rstrStdError1520 = QStringLiteral("Brak raportu dobowego");
QString rstrStdError1521 = QStringLiteral("Długość ID transakcji niepoprawna");
QString rstrStdError1522 = QStringLiteral("ID transakcji nie jest liczbą");
QString rstrStdError1523 = QStringLiteral("Błędna suma kontrolna ID transakcji");
QString rstrStdError1524 = QStringLiteral("Nie znaleziono dokumentu");
QString rstrStdError1525 = QStringLiteral("Usuwanie nie powiodło się");
QString rstrStdError1526 = QStringLiteral("Nieobsługiwany typ e-dokumentu");
QString rstrStdError1527 = QStringLiteral("Transakcja EFT jest rozpoczęta");
QString rstrStdError1528 = QStringLiteral("Aktywne QuelApi, sprzedaż na porcie PC jest zablokowana");
QString rstrStdError1529 = QStringLiteral("Błąd danych kodu kreskowego lub QR");
QString rstrStdError1530 = QStringLiteral("Niedozwolony znak");
QString rstrStdError1531 = QStringLiteral("Rozkaz zakazany w trybie blokady drukarki");
QString rstrStdError1532 = QStringLiteral("Błąd wartości stawki PTU");
// The last known code stands far from the rest: 1533 to 9998, and anything above 9999, get the
// fallback text.
QString rstrStdError9999 = QStringLiteral("Błąd krytyczny");

// Each row holds a code and the address of its string, not a copy, so a string assigned a new text
// at run time is shown by the next lookup; such a change must not run while another thread looks
// up a message. The codes are written without the padding of the names, because a leading zero
// makes a C++ literal octal: 0010 would mean 8. The 254 rows must agree with STD_ERRORS_COUNT. Too
// many rows do not compile, but too few do, leaving entries at the end with no string to point to.
// Rows are ascending for the reader; the lookup does not depend on it.
const std::array<TErrorData, STD_ERRORS_COUNT> StdErrors = {{
    {1, &rstrStdError0001},    {2, &rstrStdError0002},    {3, &rstrStdError0003},
    {4, &rstrStdError0004},    {5, &rstrStdError0005},    {6, &rstrStdError0006},
    {7, &rstrStdError0007},    {8, &rstrStdError0008},    {9, &rstrStdError0009},
    {10, &rstrStdError0010},   {11, &rstrStdError0011},   {12, &rstrStdError0012},
    {13, &rstrStdError0013},   {14, &rstrStdError0014},   {15, &rstrStdError0015},
    {16, &rstrStdError0016},   {17, &rstrStdError0017},   {18, &rstrStdError0018},
    {19, &rstrStdError0019},   {20, &rstrStdError0020},   {21, &rstrStdError0021},
    {22, &rstrStdError0022},   {23, &rstrStdError0023},   {24, &rstrStdError0024},
    {25, &rstrStdError0025},   {26, &rstrStdError0026},   {27, &rstrStdError0027},
    {28, &rstrStdError0028},   {29, &rstrStdError0029},   {30, &rstrStdError0030},
    {31, &rstrStdError0031},   {32, &rstrStdError0032},   {33, &rstrStdError0033},
    {34, &rstrStdError0034},   {35, &rstrStdError0035},   {36, &rstrStdError0036},
    {37, &rstrStdError0037},   {38, &rstrStdError0038},   {39, &rstrStdError0039},
    {40, &rstrStdError0040},   {41, &rstrStdError0041},   {42, &rstrStdError0042},
    {43, &rstrStdError0043},   {44, &rstrStdError0044},   {45, &rstrStdError0045},
    {46, &rstrStdError0046},   {47, &rstrStdError0047},   {48, &rstrStdError0048},
    {49, &rstrStdError0049},   {50, &rstrStdError0050},   {51, &rstrStdError0051},
    {52, &rstrStdError0052},   {53, &rstrStdError0053},   {54, &rstrStdError0054},
    {55, &rstrStdError0055},   {56, &rstrStdError0056},   {57, &rstrStdError0057},
    {58, &rstrStdError0058},   {80, &rstrStdError0080},   {81, &rstrStdError0081},
    {82, &rstrStdError0082},   {83, &rstrStdError0083},   {84, &rstrStdError0084},
    {90, &rstrStdError0090},   {91, &rstrStdError0091},   {92, &rstrStdError0092},
    {93, &rstrStdError0093},   {94, &rstrStdError0094},   {95, &rstrStdError0095},
    {96, &rstrStdError0096},   {97, &rstrStdError0097},   {98, &rstrStdError0098},
    {99, &rstrStdError0099},   {500, &rstrStdError0500},  {501, &rstrStdError0501},
    {502, &rstrStdError0502},  {503, &rstrStdError0503},  {998, &rstrStdError0998},
    {999, &rstrStdError0999},  {1000, &rstrStdError1000}, {1001, &rstrStdError1001},
    {1002, &rstrStdError1002}, {1003, &rstrStdError1003}, {1004, &rstrStdError1004},
    {1005, &rstrStdError1005}, {1006, &rstrStdError1006}, {1007, &rstrStdError1007},
    {1008, &rstrStdError1008}, {1009, &rstrStdError1009}, {1010, &rstrStdError1010},
    {1011, &rstrStdError1011}, {1012, &rstrStdError1012}, {1013, &rstrStdError1013},
    {1014, &rstrStdError1014}, {1015, &rstrStdError1015}, {1016, &rstrStdError1016},
    {1017, &rstrStdError1017}, {1018, &rstrStdError1018}, {1019, &rstrStdError1019},
    {1020, &rstrStdError1020}, {1021, &rstrStdError1021}, {1022, &rstrStdError1022},
    {1023, &rstrStdError1023}, {1024, &rstrStdError1024}, {1025, &rstrStdError1025},
    {1026, &rstrStdError1026}, {1027, &rstrStdError1027}, {1028, &rstrStdError1028},
    {1029, &rstrStdError1029}, {1030, &rstrStdError1030}, {1031, &rstrStdError1031},
    {1032, &rstrStdError1032}, {1033, &rstrStdError1033}, {1034, &rstrStdError1034},
    {1035, &rstrStdError1035}, {1036, &rstrStdError1036}, {1037, &rstrStdError1037},
    {1038, &rstrStdError1038}, {1039, &rstrStdError1039}, {1040, &rstrStdError1040},
    {1041, &rstrStdError1041}, {1042, &rstrStdError1042}, {1043, &rstrStdError1043},
    {1044, &rstrStdError1044}, {1045, &rstrStdError1045}, {1046, &rstrStdError1046},
    {1047, &rstrStdError1047}, {1048, &rstrStdError1048}, {1049, &rstrStdError1049},
    {1050, &rstrStdError1050}, {1051, &rstrStdError1051}, {1052, &rstrStdError1052},
    {1053, &rstrStdError1053}, {1054, &rstrStdError1054}, {1055, &rstrStdError1055},
    {1056, &rstrStdError1056}, {1057, &rstrStdError1057}, {1058, &rstrStdError1058},
    {1059, &rstrStdError1059}, {1060, &rstrStdError1060}, {1061, &rstrStdError1061},
    {1062, &rstrStdError1062}, {1063, &rstrStdError1063}, {1064, &rstrStdError1064},
    {1065, &rstrStdError1065}, {1066, &rstrStdError1066}, {1067, &rstrStdError1067},
    {1068, &rstrStdError1068}, {1069, &rstrStdError1069}, {1070, &rstrStdError1070},
    {1071, &rstrStdError1071}, {1072, &rstrStdError1072}, {1073, &rstrStdError1073},
    {1074, &rstrStdError1074}, {1075, &rstrStdError1075}, {1076, &rstrStdError1076},
    {1077, &rstrStdError1077}, {1078, &rstrStdError1078}, {1079, &rstrStdError1079},
    {1080, &rstrStdError1080}, {1081, &rstrStdError1081}, {1082, &rstrStdError1082},
    {1083, &rstrStdError1083}, {1084, &rstrStdError1084}, {1085, &rstrStdError1085},
    {1086, &rstrStdError1086}, {1087, &rstrStdError1087}, {1088, &rstrStdError1088},
    {1089, &rstrStdError1089}, {1090, &rstrStdError1090}, {1091, &rstrStdError1091},
    {1092, &rstrStdError1092}, {1093, &rstrStdError1093}, {1094, &rstrStdError1094},
    {1095, &rstrStdError1095}, {1096, &rstrStdError1096}, {1097, &rstrStdError1097},
    {1098, &rstrStdError1098}, {1099, &rstrStdError1099}, {1100, &rstrStdError1100},
    {1101, &rstrStdError1101}, {1102, &rstrStdError1102}, {1103, &rstrStdError1103},
    {1104, &rstrStdError1104}, {1105, &rstrStdError1105}, {1106, &rstrStdError1106},
    {1107, &rstrStdError1107}, {1108, &rstrStdError1108}, {1109, &rstrStdError1109},
    {1110, &rstrStdError1110}, {1111, &rstrStdError1111}, {1112, &rstrStdError1112},
    {1113, &rstrStdError1113}, {1114, &rstrStdError1114}, {1115, &rstrStdError1115},
    {1116, &rstrStdError1116}, {1117, &rstrStdError1117}, {1118, &rstrStdError1118},
    {1119, &rstrStdError1119}, {1120, &rstrStdError1120}, {1121, &rstrStdError1121},
    {1122, &rstrStdError1122}, {1123, &rstrStdError1123}, {1124, &rstrStdError1124},
    {1125, &rstrStdError1125}, {1126, &rstrStdError1126}, {1127, &rstrStdError1127},
    {1128, &rstrStdError1128}, {1129, &rstrStdError1129}, {1130, &rstrStdError1130},
    {1131, &rstrStdError1131}, {1132, &rstrStdError1132}, {1133, &rstrStdError1133},
    {1134, &rstrStdError1134}, {1135, &rstrStdError1135}, {1136, &rstrStdError1136},
    {1137, &rstrStdError1137}, {1138, &rstrStdError1138}, {1139, &rstrStdError1139},
    {1140, &rstrStdError1140}, {1500, &rstrStdError1500}, {1501, &rstrStdError1501},
    {1502, &rstrStdError1502}, {1503, &rstrStdError1503}, {1504, &rstrStdError1504},
    {1505, &rstrStdError1505}, {1506, &rstrStdError1506}, {1507, &rstrStdError1507},
    {1508, &rstrStdError1508}, {1509, &rstrStdError1509}, {1510, &rstrStdError1510},
    {1511, &rstrStdError1511}, {1512, &rstrStdError1512}, {1513, &rstrStdError1513},
    {1514, &rstrStdError1514}, {1515, &rstrStdError1515}, {1516, &rstrStdError1516},
    {1517, &rstrStdError1517}, {1518, &rstrStdError1518}, {1519, &rstrStdError1519},
    {1520, &rstrStdError1520}, {1521, &rstrStdError1521}, {1522, &rstrStdError1522},
    {1523, &rstrStdError1523}, {1524, &rstrStdError1524}, {1525, &rstrStdError1525},
    {1526, &rstrStdError1526}, {1527, &rstrStdError1527}, {1528, &rstrStdError1528},
    {1529, &rstrStdError1529}, {1530, &rstrStdError1530}, {1531, &rstrStdError1531},
    {1532, &rstrStdError1532}, {9999, &rstrStdError9999},
}};

// Fills a template in one pass from left to right. Each %s or %d takes the next argument, %% gives
// one percent sign, and everything else is copied. For example, "%s: 5%% %x" with the argument "A"
// gives "A: 5% %x". Inserted text goes straight to the result and is not scanned again, so percent
// signs inside an argument are harmless to the format. Arguments left over are ignored, and a
// marker without an argument becomes empty text; neither case raises an error.
QString FormatMessage(const QString &Format, std::initializer_list<QString> Args)
{
    QString result;
    // The 32 extra characters are only room for the inserted text, to save reallocations. Longer
    // arguments still fit, because the string grows as needed.
    result.reserve(Format.size() + 32);
    // One iterator serves the whole template and moves only when a marker takes a value, so
    // arguments are matched by order alone. It is valid throughout the call, since the list's
    // backing array outlives it.
    auto arg = Args.begin();
    // The index counts UTF-16 units. The characters looked for are all ASCII, so Polish letters
    // and surrogate pairs pass through unchanged, unit by unit. The body advances the index once
    // more whenever it has consumed a two-character marker.
    for (qsizetype i = 0; i < Format.size(); ++i) {
        const QChar c = Format.at(i);
        // The length test has to come before the look at the next character, which would otherwise
        // be read past the end. A percent sign in last position therefore fails the condition and
        // is copied as it is, so "50%" stays "50%".
        if (c == u'%' && i + 1 < Format.size()) {
            const QChar kind = Format.at(i + 1);
            // An escaped percent must be consumed as a pair. Were only the first sign skipped, the
            // second would join the following letter: "%%s" has to give the literal "%s", not take
            // an argument.
            if (kind == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            // Both letters insert the argument as text, with no number formatting and no check
            // that %d really receives digits. Widths and precisions are not understood: in "%04d"
            // the character after the percent is 0, so the whole sequence is copied and no
            // argument is used up.
            if (kind == u's' || kind == u'd') {
                // The end test guards the dereference when the template has more markers than
                // arguments. The post-increment hands out the current argument and then steps on,
                // so "%s-%s" with only "A" gives "A-".
                if (arg != Args.end())
                    result += *arg++;
                // Skips the marker letter even when no argument was left; otherwise a stray "s" or
                // "d" would appear in the result.
                ++i;
                continue;
            }
        }
        // Reached by ordinary characters, by a final percent sign and by a percent sign before an
        // unknown letter. In the last case only the percent is added here, and the letter follows
        // on the next turn of the loop.
        result += c;
    }
    return result;
}

// Returns a displayable text for whatever number it is given and does not report an unknown code
// as a failure. Both outcomes contain the number in parentheses, so callers cannot tell from the
// form of the text whether the code was known.
QString GetStdErrorMessage(int ErrorCode)
{
    // A plain scan from the first row, which is cheap enough for a few hundred entries on an error
    // path. Should a code be entered twice, the earlier row wins and the later one is never shown.
    for (const TErrorData &row : StdErrors) {
        // The number is put into the suffix before the two strings are joined, because the member
        // call binds tighter than the plus. Text from the table is therefore never searched for
        // place markers. Code 2 gives "Błąd transmisji (2)". The result is a new string, so the
        // shared table text stays unchanged.
        if (row.ErrorCode == ErrorCode)
            return *row.Message + QStringLiteral(" (%1)").arg(ErrorCode);
    }
    // Reached only after every row has been compared without a match. Negative numbers take this
    // path too: -1 gives "Nieznany błąd (-1)".
    return FormatMessage(rstrUnknownError, {QString::number(ErrorCode)});
}

// Leaves by an exception on every call and does not test the code for a success value. The caller
// must therefore establish that the device really reported an error before calling it. The
// exception is given only the finished text here, so the number travels inside the message.
void RaiseDeviceErrorException(int ErrorCode)
{
    // Two steps build the text: the lookup makes the inner message, then the frame is put around
    // it. For code 999 the inner part is "Brak papieru (999)", which appears in quotes below the
    // heading. An unknown code goes through the formatter twice, first for its number and then for
    // the frame, and is thrown as the same exception type as a known one.
    throw EFiscalPrinterError(FormatMessage(rstrDeviceError, {GetStdErrorMessage(ErrorCode)}));
}
