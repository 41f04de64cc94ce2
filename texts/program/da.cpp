// Danish program texts; fragments as in the Danish library glossary.
#include "texts/text_tables.h"

namespace qb {
namespace {
// Each row carries its text number because the numbering has gaps: 917 follows 915, 931 follows
// 926 and 1082 follows 975, so the place in the array can't stand in for the number. Put a new row
// where its number falls, to keep the ascending order. Long texts are split into neighbouring
// literals, which the compiler joins with nothing in between. The space before a break therefore
// belongs to the text: without the one after "menuen" in 945, the word would run into the
// quotation mark that follows.
const TextEntry kEntries[] = {
    {908, "Gem liste"},
    {909, "Udskriv liste"},
    {910, "Kopiér liste til udklipsholderen"},
    {911, "Kolonneoverskrift"},
    {912, "Vis filtypenavn"},
    {913, "Vis sti"},
    {914, "Vis enhed"},
    {915, "Link i HTML-format"},
    {917, "Vis tusindtalsseparator"},
    {918, "Fuld sti"},
    {919, "Nærmeste mappe"},
    {921, "Kort sti i 8.3-format"},
    {923, "Tekst ved ja"},
    {924, "Tekst ved nej"},
    {926, "Kombinationer"},
    {931, "Struktur"},
    {932, "Tabelstruktur"},
    {933, "Yderligere oplysninger"},
    {934, "Formatspecifikke indstillinger"},
    {935, "Vis kolonneoverskrifter"},
    {945, "Flere formatspecifikke indstillinger findes i menuen "
          "\"Indstillinger\"."},
    {946, "Gruppering"},
    {953, "Kolonnernes rækkefølge"},
    {954, "Kolonnernes rækkefølge svarer til rækkefølgen på den følgende "
          "liste. Flyt listens elementer med musen for at ændre "
          "kolonnernes rækkefølge."},
    {955, "Filernes rækkefølge"},
    {956, "Rækkefølgen af filer og mapper svarer til rækkefølgen på "
          "fillisten."},
    {957, "Ved at klikke på en kolonneoverskrift på fillisten kan du "
          "sortere filerne og mapperne alfabetisk efter den kolonne. "
          "Enkelte filer og mapper kan også flyttes med musen på "
          "fillisten."},
    {959, "Med dine nuværende indstillinger er eksport ikke mulig."},
    {960, "Tilføj mindst én fil eller én mappe til listen."},
    {961, "Vælg mindst én kolonne til eksporten i afsnittet \"Kolonner\"."},
    {962, "Endnu er ikke alle nødvendige oplysninger læst fra filerne."},
    {963, "Derfor er en fuldstændig eksport ikke mulig i øjeblikket."},
    {964, "Manglende oplysninger"},
    {965, "Prøv igen senere."},
    {966, "Vil du gemme den ufærdige liste?"},
    {967, "Udfyldningstegn"},
    {968, "Vandret skilletegn"},
    {969, "Lodret skilletegn"},
    {970, "Indsæt vandrette skillelinjer"},
    {971, "Opret rå HTML uden formatering"},
    {972, "Opret HTML med minimal formatering"},
    {973, "Opret formateret HTML med følgende indstillinger:"},
    {974, "Brug teksteksportens typografi til billeder"},
    {975, "Brug teksteksportens typografi til udskrivning"},
    {1082, "Med dette værktøj fra Halvcrest kan du oprette og gemme en "
           "liste over filer og/eller mapper i forskellige formater."},
    {1083, "Du kan trække filer og mapper hen på værktøjet fra en "
           "vilkårlig mappe eller bruge knapperne \"Tilføj filer\" eller "
           "\"Gennemsøg mappe\". Til højre kan du bestemme, om der skal "
           "tilføjes filer og/eller mapper, hvilke kolonner der skal "
           "medtages, og hvilket eksportformat der skal bruges til "
           "listen. Når du er færdig, kan du klikke på \"Gem\" for at "
           "gemme listen som fil."},
    {1084, "En detaljeret forklaring af alle funktioner finder du i "
           "<a=<WEB>>hjælpen på vores websted</a>."},
    {1085, "Navnet må ikke begynde med et punktum."},
    {1086, "Navnet må ikke indeholde kontroltegn som linjeskift eller tabulatorer."},
    {1087, "Navnet må ikke indeholde en skråstreg (/) eller en omvendt skråstreg (\\)."},
    {1088, "Disse værdier er ugyldige; standardværdierne bruges i stedet:"},
    {1089, "Der er ikke angivet noget program til at åbne denne fil:"},
    {1090, "Linket \"<F>\" tilhører en anden bruger og ligger i en mappe, som alle kan skrive i. Det følges ikke; intet blev gemt."},
    {1091, "standset: for mange filer svarer ikke"},
    {1092, "Hjælpefilen er ikke installeret."},
    {1093, "Slet alle gemte indstillinger? Det fjerner alle profiler, startindstillingerne og sprogindstillingen:"},
    {1094, "Linje <X>:"},
    {1095, "Linjen indeholder tegn, der ikke er tekst."},
    {1096, "Filen slutter midt i denne linje."},
    {1097, "Filen blander tekstkodninger."},
    {1098, "Disse linjer bruges ikke; de bevares ikke, når indstillingerne gemmes:"},
    {1099, "sprunget over: deres drev svarer ikke"},
    {1100, "svarer ikke"},
    {1101, "Venter på <F>…"},
    {1102, "udeladt: de svarer ikke"},
    {1103, "Filnavn:"},
    {1104, "Filtype:"},
    {1105, "Søg i:"},
    {1106, "Et niveau op"},
};
}  // namespace
// The texts enter the table with their placeholders unfilled: <WEB> in 1084, <F> in 1090 and 1101,
// <X> in 1094. FillPlaceholders compares names byte by byte, so a placeholder may move within the
// Danish sentence but must keep its capitals and brackets. With "12" for <X>, "Linje <X>:" becomes
// "Linje 12:"; written as "<x>" it would stay in the text unfilled.
const TextTable kProgramTextsDA{kEntries};
}  // namespace qb
