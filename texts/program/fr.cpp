// French program texts; fragments as in the French library glossary.
#include "texts/text_tables.h"

namespace qb {
namespace {
// French quotes with « and », which need no escaping in a C++ literal, so the only escape in these
// rows is the doubled backslash in 1087, which yields a single one in the text. The notes 927 to
// 930 quote the text of 926, "Combinaisons", and must follow it if it changes. In 1090 the marks
// stand around <F> and remain when the name is filled in. Rows such as 1088, 1089, 1093 and 1098
// end in a colon because they introduce something that comes after them; a full stop there would
// break the sentence off.
const TextEntry kEntries[] = {
    {908, "Enregistrer la liste"},
    {909, "Imprimer la liste"},
    {910, "Copier la liste dans le presse-papiers"},
    {911, "En-tête de colonne"},
    {912, "Afficher l'extension de fichier"},
    {913, "Afficher le chemin"},
    {914, "Afficher l'unité"},
    {915, "Lien au format HTML"},
    {916, "Lien aux formats XLSX et ODS"},
    {917, "Afficher le séparateur de milliers"},
    {918, "Chemin complet"},
    {919, "Dossier direct"},
    {920, "À partir du niveau de dossier :"},
    {921, "Chemin court au format 8.3"},
    {922, "Numéro de piste uniquement (« 7 » au lieu de « 7/20 »)"},
    {923, "Texte si oui"},
    {924, "Texte si non"},
    {926, "Combinaisons"},
    {927, "Remarque : utilisez « Combinaisons > Largeur » si vous voulez "
          "afficher la largeur des images et des vidéos dans la même "
          "colonne."},
    {928, "Remarque : utilisez « Combinaisons > Hauteur » si vous voulez "
          "afficher la hauteur des images et des vidéos dans la même "
          "colonne."},
    {929, "Remarque : utilisez « Combinaisons > Rapport hauteur/largeur » "
          "si vous voulez afficher le rapport hauteur/largeur des images "
          "et des vidéos dans la même colonne."},
    {930, "Remarque : utilisez « Combinaisons > Durée » si vous voulez "
          "afficher la durée de lecture des fichiers audio et des vidéos "
          "dans la même colonne."},
    {931, "Structure"},
    {932, "Structure du tableau"},
    {933, "Informations supplémentaires"},
    {934, "Paramètres propres au format"},
    {935, "Afficher les en-têtes de colonnes"},
    {936, "Au-dessus du tableau :"},
    {937, "Sous le tableau :"},
    {938, "Titre général :"},
    {939, "Taille totale de tous les fichiers"},
    {940, "Nombre total de fichiers"},
    {941, "Nombre total de lignes de tous les fichiers texte"},
    {942, "Nombre total de caractères de tous les fichiers texte"},
    {943, "Nombre total de mots de tous les fichiers texte "},
    {944, "Durée totale de lecture de tous les fichiers audio et vidéo"},
    {945, "D'autres options propres au format se trouvent dans le menu "
          "« Paramètres »."},
    {946, "Regroupement"},
    {947, "Regrouper les fichiers selon :"},
    {948, "Autre colonne..."},
    {949, "En-tête au-dessus de chaque groupe"},
    {950, "En-têtes de colonnes pour chaque groupe"},
    {951, "Comme dans la liste des fichiers"},
    {952, "Informations sur les fichiers sous chaque groupe"},
    {953, "Ordre des colonnes"},
    {954, "L'ordre des colonnes correspond à l'ordre de la liste "
          "suivante. Déplacez les éléments de la liste avec la souris "
          "pour modifier l'ordre des colonnes."},
    {955, "Ordre des fichiers"},
    {956, "L'ordre des fichiers et des dossiers correspond à l'ordre de "
          "la liste des fichiers."},
    {957, "En cliquant sur un en-tête de colonne dans la liste des "
          "fichiers, vous pouvez trier les fichiers et les dossiers par "
          "ordre alphabétique selon cette colonne. Vous pouvez aussi "
          "déplacer des fichiers et des dossiers avec la souris dans la "
          "liste des fichiers."},
    {958, "Trier automatiquement les fichiers après l'ajout selon :"},
    {959, "Avec vos paramètres actuels, aucune exportation n'est possible."},
    {960, "Veuillez ajouter au moins un fichier ou un dossier à la liste."},
    {961, "Veuillez sélectionner au moins une colonne pour l'exportation "
          "dans la section « Colonnes »."},
    {962, "Toutes les informations nécessaires n'ont pas encore été lues "
          "dans les fichiers."},
    {963, "Une exportation complète n'est donc pas possible pour le moment."},
    {964, "Informations manquantes"},
    {965, "Veuillez réessayer plus tard."},
    {966, "Voulez-vous enregistrer la liste incomplète ?"},
    {967, "Caractère de remplissage"},
    {968, "Séparateur horizontal"},
    {969, "Séparateur vertical"},
    {970, "Insérer des lignes de séparation horizontales"},
    {971, "Créer du HTML brut sans aucune mise en forme"},
    {972, "Créer du HTML avec une mise en forme minimale"},
    {973, "Créer du HTML mis en forme avec les paramètres suivants :"},
    {974, "Utiliser le style de l'exportation texte pour les images"},
    {975, "Utiliser le style de l'exportation texte pour l'impression"},
    {976, "Figer les en-têtes de colonnes"},
    {1082, "Cet outil de Halvcrest permet de créer et d'enregistrer une "
           "liste de fichiers et/ou de dossiers dans différents formats."},
    {1083, "Vous pouvez faire glisser des fichiers et des dossiers sur "
           "l'outil depuis n'importe quel dossier ou utiliser les boutons "
           "« Ajouter des fichiers » ou « Parcourir un dossier ». À "
           "droite, vous pouvez choisir si des fichiers et/ou des "
           "dossiers doivent être ajoutés, quelles colonnes doivent être "
           "incluses et quel format d'exportation doit être utilisé pour "
           "votre liste. Lorsque vous avez terminé, cliquez sur "
           "« Enregistrer » pour enregistrer la liste dans un "
           "fichier."},
    {1084, "Vous trouverez une explication détaillée de toutes les "
           "fonctions dans <a=<WEB>>l'aide sur notre site web</a>."},
    {1085, "Le nom ne doit pas commencer par un point."},
    {1086, "Le nom ne doit pas contenir de caractères de contrôle, comme des sauts de ligne ou des tabulations."},
    {1087, "Le nom ne doit pas contenir de barre oblique (/) ni de barre oblique inverse (\\)."},
    {1088, "Ces valeurs ne sont pas valides ; les valeurs par défaut sont utilisées à la place :"},
    {1089, "Aucun programme n'est configuré pour ouvrir ce fichier :"},
    {1090, "Le lien « <F> » appartient à un autre utilisateur et se trouve dans un dossier où tout le monde peut écrire. Il n'est pas suivi ; rien n'a été enregistré."},
    {1091, "arrêté : trop de fichiers ne répondent pas"},
    {1092, "Le fichier d'aide n'est pas installé."},
    {1093, "Supprimer tous les paramètres enregistrés ? Cela supprime tous les profils, les paramètres de démarrage et le réglage de la langue :"},
    {1094, "Ligne <X> :"},
    {1095, "La ligne contient des caractères qui ne sont pas du texte."},
    {1096, "Le fichier se termine au milieu de cette ligne."},
    {1097, "Le fichier mélange des encodages de texte."},
    {1098, "Ces lignes ne sont pas utilisées ; elles ne sont pas conservées lors de l'enregistrement des paramètres :"},
    {1099, "ignorés : leur lecteur ne répond pas"},
    {1100, "ne répond pas"},
    {1101, "En attente de <F>…"},
    {1102, "omis : ils ne répondent pas"},
    {1103, "Nom du fichier :"},
    {1104, "Type de fichier :"},
    {1105, "Regarder dans :"},
    {1106, "Dossier parent"},
};
}  // namespace
// In 1084 the placeholder sits inside a tag, as <a=<WEB>>, and both closing brackets are needed.
// FillPlaceholders takes the inner <WEB>, with its own bracket, and leaves the other one to close
// the tag: with "W" as the value the text holds "<a=W>l'aide sur notre site web</a>". If one
// bracket were dropped, the tag would lose its end once the value is in place. The words between
// the tags can be translated freely, but the tags must stay around them.
const TextTable kProgramTextsFR{kEntries};
}  // namespace qb
