// Italian program texts; fragments as in the Italian library glossary.
#include "texts/text_tables.h"

namespace qb {
namespace {
// The rows are in ascending order with gaps, for example at 916, 920, 922, 936 to 944 and 947 to
// 952, so the number in the row, not its place, identifies a text. 1091, 1099, 1100 and 1102 are
// fragments, in lower case and without a full stop, unlike whole sentences such as 1085 to 1087.
// 1099 and 1102 use the masculine plural ("saltati", "omessi"), which agrees with "file" in the
// plural, while 1100 is singular. Keep the form of a fragment when rewording it, so that it still
// agrees with what it describes.
const TextEntry kEntries[] = {
    {908, "Salva elenco"},
    {909, "Stampa elenco"},
    {910, "Copia elenco negli appunti"},
    {911, "Intestazione colonna"},
    {912, "Mostra estensione file"},
    {913, "Mostra percorso"},
    {914, "Mostra unità"},
    {915, "Collegamento in formato HTML"},
    {917, "Mostra separatore delle migliaia"},
    {918, "Percorso completo"},
    {919, "Cartella diretta"},
    {921, "Percorso breve in formato 8.3"},
    {923, "Testo se sì"},
    {924, "Testo se no"},
    {926, "Combinazioni"},
    {927, "Nota: usa \"Combinazioni > Larghezza\" se vuoi elencare la "
          "larghezza di immagini e video nella stessa colonna."},
    {928, "Nota: usa \"Combinazioni > Altezza\" se vuoi elencare l'altezza "
          "di immagini e video nella stessa colonna."},
    {929, "Nota: usa \"Combinazioni > Proporzioni\" se vuoi elencare le "
          "proporzioni di immagini e video nella stessa colonna."},
    {930, "Nota: usa \"Combinazioni > Durata\" se vuoi elencare la durata "
          "di file audio e video nella stessa colonna."},
    {931, "Struttura"},
    {932, "Struttura della tabella"},
    {933, "Informazioni aggiuntive"},
    {934, "Impostazioni specifiche del formato"},
    {935, "Mostra intestazioni di colonna"},
    {945, "Altre opzioni specifiche del formato si trovano nel menu "
          "\"Impostazioni\"."},
    {946, "Raggruppamento"},
    {953, "Ordine delle colonne"},
    {954, "L'ordine delle colonne corrisponde all'ordine dell'elenco "
          "seguente. Sposta gli elementi dell'elenco con il mouse per "
          "cambiare l'ordine delle colonne."},
    {955, "Ordine dei file"},
    {956, "L'ordine di file e cartelle corrisponde all'ordine nell'elenco "
          "dei file."},
    {957, "Facendo clic sull'intestazione di una colonna nell'elenco dei "
          "file, puoi ordinare alfabeticamente file e cartelle in base a "
          "quella colonna. Puoi anche spostare singoli file e cartelle "
          "con il mouse all'interno dell'elenco dei file."},
    {959, "Con le impostazioni attuali non è possibile esportare."},
    {960, "Aggiungi almeno un file o una cartella all'elenco."},
    {961, "Seleziona almeno una colonna per l'esportazione nella sezione "
          "\"Colonne\"."},
    {962, "Non sono ancora state lette tutte le informazioni necessarie "
          "dai file."},
    {963, "Pertanto al momento non è possibile un'esportazione completa."},
    {964, "Informazioni mancanti"},
    {965, "Riprova più tardi."},
    {966, "Salvare l'elenco incompleto?"},
    {967, "Carattere di riempimento"},
    {968, "Separatore orizzontale"},
    {969, "Separatore verticale"},
    {970, "Inserisci linee di separazione orizzontali"},
    {971, "Crea HTML semplice senza alcuna formattazione"},
    {972, "Crea HTML con formattazione minima"},
    {973, "Crea HTML formattato con le seguenti impostazioni:"},
    {974, "Usa lo stile dell'esportazione di testo per le immagini"},
    {975, "Usa lo stile dell'esportazione di testo per la stampa"},
    {1082, "Questo strumento di Halvcrest permette di creare e salvare un "
           "elenco di file e/o cartelle in diversi formati."},
    {1083, "Puoi trascinare file e cartelle sullo strumento da una "
           "cartella qualsiasi oppure usare i pulsanti \"Aggiungi file\" o "
           "\"Cerca cartella\". A destra puoi stabilire se aggiungere file "
           "e/o cartelle, quali colonne includere e quale formato di "
           "esportazione usare per l'elenco. Quando hai finito, fai clic "
           "su \"Salva\" per salvare l'elenco come file."},
    {1084, "Una spiegazione dettagliata di tutte le funzioni è "
           "disponibile nella <a=<WEB>>guida sul nostro sito web</a>."},
    {1085, "Il nome non può iniziare con un punto."},
    {1086, "Il nome non può contenere caratteri di controllo, come interruzioni di riga o tabulazioni."},
    {1087, "Il nome non può contenere una barra (/) o una barra rovesciata (\\)."},
    {1088, "Questi valori non sono validi; al loro posto vengono usati i valori predefiniti:"},
    {1089, "Nessun programma è impostato per aprire questo file:"},
    {1090, "Il collegamento \"<F>\" appartiene a un altro utente e si trova in una cartella in cui tutti possono scrivere. Non viene seguito; non è stato salvato nulla."},
    {1091, "interrotto: troppi file non rispondono"},
    {1092, "Il file della guida non è installato."},
    {1093, "Eliminare tutte le impostazioni salvate? Verranno rimossi tutti i profili, le impostazioni iniziali e l'impostazione della lingua:"},
    {1094, "Riga <X>:"},
    {1095, "La riga contiene caratteri che non sono testo."},
    {1096, "Il file termina a metà di questa riga."},
    {1097, "Il file mescola codifiche di testo."},
    {1098, "Queste righe non vengono usate; non vengono conservate quando si salvano le impostazioni:"},
    {1099, "saltati: la loro unità non risponde"},
    {1100, "non risponde"},
    {1101, "In attesa di <F>…"},
    {1102, "omessi: non rispondono"},
    {1103, "Nome file:"},
    {1104, "Tipo file:"},
    {1105, "Cerca in:"},
    {1106, "Livello superiore"},
};
}  // namespace
// The name kEntries also occurs in the other language files; the unnamed namespace keeps each
// array private to its own file, so this line takes the Italian rows and the names don't clash
// when linked. The definition has to come after the array, both for the name to be known and
// because objects in one file are initialised in the order in which they are defined. No row count
// is given here, and the array's size follows from its rows, so adding a row needs no change to
// this line.
const TextTable kProgramTextsIT{kEntries};
}  // namespace qb
