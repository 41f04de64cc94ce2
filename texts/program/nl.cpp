// Dutch program texts (terms as in the Dutch library texts).
#include "texts/text_tables.h"

namespace qb {
namespace {

// Here each text stands in one literal, however long, so there are no breaks whose spaces need
// care; if a row is split, the space must go inside one of the two parts. 927 to 930 quote
// "Combinaties" from 926 and change along with it, and 1083 quotes the labels of three buttons.
// Quotation marks are escaped, and 1087 writes the backslash twice to get one. The Dutch texts
// address the user formally with "u", as in 927 and 1083, so new rows should do the same to read
// alike.
const TextEntry kEntries[] = {
    {908, "Lijst opslaan"},
    {909, "Lijst afdrukken"},
    {910, "Lijst naar klembord kopiëren"},
    {911, "Kolomkop"},
    {912, "Bestandsextensie weergeven"},
    {913, "Pad weergeven"},
    {914, "Eenheid weergeven"},
    {915, "Link in HTML-formaat"},
    {917, "Scheidingsteken voor duizendtallen weergeven"},
    {918, "Volledig pad"},
    {919, "Directe map"},
    {921, "Kort pad in 8.3-formaat"},
    {922, "Alleen tracknummer (\"7\" in plaats van \"7/20\")"},
    {923, "Tekst bij ja"},
    {924, "Tekst bij nee"},
    {926, "Combinaties"},
    {927, "Opmerking: gebruik \"Combinaties > Breedte\" als u de breedte van afbeeldingen en video's in dezelfde kolom wilt weergeven."},
    {928, "Opmerking: gebruik \"Combinaties > Hoogte\" als u de hoogte van afbeeldingen en video's in dezelfde kolom wilt weergeven."},
    {929, "Opmerking: gebruik \"Combinaties > Beeldverhouding\" als u de beeldverhouding van afbeeldingen en video's in dezelfde kolom wilt weergeven."},
    {930, "Opmerking: gebruik \"Combinaties > Duur\" als u de speelduur van audiobestanden en video's in dezelfde kolom wilt weergeven."},
    {931, "Structuur"},
    {932, "Tabelstructuur"},
    {933, "Aanvullende informatie"},
    {934, "Formaatspecifieke instellingen"},
    {935, "Kolomkoppen weergeven"},
    {945, "Meer formaatspecifieke opties vindt u in het menu \"Instellingen\"."},
    {946, "Groepering"},
    {953, "Volgorde van de kolommen"},
    {954, "De volgorde van de kolommen komt overeen met de volgorde in de onderstaande lijst. Versleep de items in de lijst met de muis om de kolomvolgorde te wijzigen."},
    {955, "Volgorde van de bestanden"},
    {956, "De volgorde van de bestanden en mappen komt overeen met de volgorde in de bestandslijst."},
    {957, "Door op een kolomkop in de bestandslijst te klikken, kunt u de bestanden en mappen alfabetisch op die kolom sorteren. Afzonderlijke bestanden en mappen kunt u in de bestandslijst ook met de muis verplaatsen."},
    {959, "Met uw huidige instellingen is geen export mogelijk."},
    {960, "Voeg ten minste één bestand of één map aan de lijst toe."},
    {961, "Selecteer in het onderdeel \"Kolommen\" ten minste één kolom voor de export."},
    {962, "Nog niet alle benodigde informatie is uit de bestanden uitgelezen."},
    {963, "Daarom is een volledige export op dit moment niet mogelijk."},
    {964, "Ontbrekende informatie"},
    {965, "Probeer het later opnieuw."},
    {966, "Wilt u de onvoltooide lijst opslaan?"},
    {967, "Opvulteken"},
    {968, "Horizontaal scheidingsteken"},
    {969, "Verticaal scheidingsteken"},
    {970, "Horizontale scheidingslijnen invoegen"},
    {971, "Kale HTML zonder enige opmaak maken"},
    {972, "HTML met minimale opmaak maken"},
    {973, "Opgemaakte HTML maken met de volgende instellingen:"},
    {974, "Stijl van de tekstexport gebruiken voor afbeeldingen"},
    {975, "Stijl van de tekstexport gebruiken voor afdrukken"},
    {1082, "Met deze tool van Halvcrest kunt u een lijst van bestanden en/of mappen maken en in verschillende formaten opslaan."},
    {1083, "U kunt bestanden en mappen vanuit een willekeurige map naar de tool slepen of de knoppen \"Bestanden toevoegen\" en \"Map doorzoeken\" gebruiken. Rechts bepaalt u of bestanden en/of mappen worden toegevoegd, welke kolommen worden opgenomen en welk exportformaat voor uw lijst wordt gebruikt. Bent u klaar, klik dan op \"Opslaan\" om de lijst als bestand op te slaan."},
    {1084, "Een uitgebreide uitleg van alle functies vindt u in <a=<WEB>>de help op onze website</a>."},
    {1085, "De naam mag niet met een punt beginnen."},
    {1086, "De naam mag geen stuurtekens zoals regeleinden of tabs bevatten."},
    {1087, "De naam mag geen schuine streep (/) of backslash (\\) bevatten."},
    {1088, "Deze waarden zijn ongeldig; in plaats daarvan worden de standaardwaarden gebruikt:"},
    {1089, "Er is geen programma ingesteld om dit bestand te openen:"},
    {1090, "De koppeling \"<F>\" is van een andere gebruiker en staat in een map waarin iedereen mag schrijven. Ze wordt niet gevolgd; er is niets opgeslagen."},
    {1091, "gestopt: te veel bestanden reageren niet"},
    {1092, "reageert niet"},
};

}  // namespace

// Two of these texts carry placeholders: 1084 has <WEB> inside its link tag and 1090 has <F>
// between quotation marks. The marks belong to the text and not to the placeholder, so the value
// is to be given without its own: with "lijst.txt" for <F>, 1090 begins De koppeling "lijst.txt"
// is van een andere gebruiker. A file name that happens to contain "<WEB>" appears as it is,
// because filled-in values aren't searched again.
const TextTable kProgramTextsNL{kEntries};

}  // namespace qb
