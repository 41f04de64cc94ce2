// Polish program texts (terms as in the Polish library texts).
#include "texts/text_tables.h"

namespace qb {
namespace {

// LoadProgramTexts lays these rows over the English ones, so an ID without a row here, such as
// 916, keeps whatever the English pass left in it. Composed IDs do not belong here: a row for 977
// would be overwritten, because composing runs last. Row 926 is also a building block. Recipe 1041
// reads it and gives "Kombinacje - " followed by library text 624, and 1042 to 1044 use it the
// same way. Rows 927 to 930 quote the same word as a menu step, so a change to 926 has to be
// carried into them by hand.
const TextEntry kEntries[] = {
    {908, "Zapisz listę"},
    {909, "Drukuj listę"},
    {910, "Kopiuj listę do schowka"},
    {911, "Nagłówek kolumny"},
    {912, "Pokaż rozszerzenie pliku"},
    {913, "Pokaż ścieżkę"},
    {914, "Pokaż jednostkę"},
    {915, "Link w formacie HTML"},
    {917, "Pokaż separator tysięcy"},
    {918, "Pełna ścieżka"},
    {919, "Folder nadrzędny"},
    {921, "Krótka ścieżka w formacie 8.3"},
    {922, "Tylko numer utworu („7” zamiast „7/20”)"},
    {923, "Tekst dla „tak”"},
    {924, "Tekst dla „nie”"},
    {926, "Kombinacje"},
    {927, "Uwaga: użyj „Kombinacje > Szerokość”, jeśli chcesz wyświetlać szerokość obrazów i plików wideo w tej samej kolumnie."},
    {928, "Uwaga: użyj „Kombinacje > Wysokość”, jeśli chcesz wyświetlać wysokość obrazów i plików wideo w tej samej kolumnie."},
    {929, "Uwaga: użyj „Kombinacje > Proporcje obrazu”, jeśli chcesz wyświetlać proporcje obrazów i plików wideo w tej samej kolumnie."},
    {930, "Uwaga: użyj „Kombinacje > Czas trwania”, jeśli chcesz wyświetlać czas odtwarzania plików audio i wideo w tej samej kolumnie."},
    {931, "Struktura"},
    {932, "Struktura tabeli"},
    {933, "Dodatkowe informacje"},
    {934, "Ustawienia specyficzne dla formatu"},
    {935, "Pokaż nagłówki kolumn"},
    {945, "Więcej opcji zależnych od formatu znajdziesz w menu „Ustawienia”."},
    {946, "Grupowanie"},
    {953, "Kolejność kolumn"},
    {954, "Kolejność kolumn odpowiada kolejności na poniższej liście. Aby zmienić kolejność kolumn, przeciągnij elementy listy myszą."},
    {955, "Kolejność plików"},
    {956, "Kolejność plików i folderów odpowiada kolejności na liście plików."},
    {957, "Klikając nagłówek kolumny na liście plików, możesz posortować pliki i foldery alfabetycznie według tej kolumny. Poszczególne pliki i foldery można też przenosić na liście plików za pomocą myszy."},
    {959, "Przy obecnych ustawieniach eksport nie jest możliwy."},
    {960, "Dodaj do listy co najmniej jeden plik lub jeden folder."},
    {961, "Wybierz co najmniej jedną kolumnę do eksportu w sekcji „Kolumny”."},
    {962, "Nie wszystkie potrzebne informacje zostały jeszcze odczytane z plików."},
    {963, "Dlatego pełny eksport nie jest w tej chwili możliwy."},
    {964, "Brakujące informacje"},
    {965, "Spróbuj ponownie później."},
    {966, "Czy zapisać niedokończoną listę?"},
    {967, "Znak wypełnienia"},
    {968, "Separator poziomy"},
    {969, "Separator pionowy"},
    {970, "Wstaw poziome linie oddzielające"},
    {971, "Utwórz surowy HTML bez formatowania"},
    {972, "Utwórz HTML z minimalnym formatowaniem"},
    {973, "Utwórz sformatowany HTML z następującymi ustawieniami:"},
    {974, "Użyj stylu eksportu tekstu dla obrazów"},
    {975, "Użyj stylu eksportu tekstu do drukowania"},
    {1082, "To narzędzie od Halvcrest pozwala utworzyć i zapisać listę plików i/lub folderów w różnych formatach."},
    {1083, "Pliki i foldery można przeciągnąć do narzędzia z dowolnego folderu albo użyć przycisków „Dodaj pliki” lub „Przeszukaj folder”. Po prawej stronie możesz określić, czy mają być dodawane pliki i/lub foldery, które kolumny mają zostać uwzględnione i jaki format eksportu ma być użyty dla listy. Na koniec kliknij „Zapisz”, aby zapisać listę jako plik."},
    {1084, "Szczegółowe wyjaśnienie wszystkich funkcji znajdziesz w <a=<WEB>>pomocy na naszej stronie</a>."},
    {1085, "Nazwa nie może zaczynać się od kropki."},
    {1086, "Nazwa nie może zawierać znaków sterujących, takich jak podziały wiersza lub tabulatory."},
    {1087, "Nazwa nie może zawierać ukośnika (/) ani ukośnika wstecznego (\\)."},
    {1088, "Te wartości są nieprawidłowe; zamiast nich używane są wartości domyślne:"},
    {1089, "Nie skonfigurowano programu do otwierania tego pliku:"},
    {1090, "Łącze „<F>” należy do innego użytkownika i znajduje się w folderze, w którym każdy może zapisywać. Nie jest ono śledzone; nic nie zostało zapisane."},
    {1091, "wstrzymano: zbyt wiele plików nie odpowiada"},
    {1092, "nie odpowiada"},
};

}  // namespace

// A const at namespace scope is private to its source file unless an extern declaration comes
// first, so the include above must stay for program_texts.cpp to link against this name.
// SetProgramTextsPL copies the rows into SprTexts, while ProgramTextTable hands out the table as
// written, with the WEB token of row 1084 still in it. LoadProgramTexts resolves that token only
// in SprTexts: a non-empty address takes its place, and with an empty one the link is unwrapped,
// so the sentence ends in "pomocy na naszej stronie." The F token of 1090 is passed on to the safe
// writer unchanged.
const TextTable kProgramTextsPL{kEntries};

}  // namespace qb
