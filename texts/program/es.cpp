// Spanish program texts; fragments as in the Spanish library glossary.
#include "texts/text_tables.h"

namespace qb {
namespace {
// Some rows quote others, so they have to be changed together: 927 to 930 send the user to
// "Combinaciones", which is the text of 926, and a new wording there must be repeated in all four.
// 945, 961 and 1083 likewise quote the names of a menu, a section and buttons. The quotation marks
// inside a text are escaped as \" because a bare one would end the literal. The numbers run
// without a break from 908 to 976 except for 925, then jump to 1082, so row 0 is 908, row 17 is
// 926 and row 68 is 1082.
const TextEntry kEntries[] = {
    {908, "Guardar lista"},
    {909, "Imprimir lista"},
    {910, "Copiar lista al portapapeles"},
    {911, "Encabezado de columna"},
    {912, "Mostrar extensión de archivo"},
    {913, "Mostrar ruta"},
    {914, "Mostrar unidad"},
    {915, "Vínculo en formato HTML"},
    {916, "Vínculo en formato XLSX y ODS"},
    {917, "Mostrar separador de miles"},
    {918, "Ruta completa"},
    {919, "Carpeta inmediata"},
    {920, "Desde el nivel de carpeta:"},
    {921, "Ruta corta en formato 8.3"},
    {922, "Solo número de pista (\"7\" en lugar de \"7/20\")"},
    {923, "Texto si es sí"},
    {924, "Texto si es no"},
    {926, "Combinaciones"},
    {927, "Nota: use \"Combinaciones > Ancho\" si desea mostrar el ancho de "
          "imágenes y vídeos en la misma columna."},
    {928, "Nota: use \"Combinaciones > Alto\" si desea mostrar el alto de "
          "imágenes y vídeos en la misma columna."},
    {929, "Nota: use \"Combinaciones > Relación de aspecto\" si desea "
          "mostrar la relación de aspecto de imágenes y vídeos en la "
          "misma columna."},
    {930, "Nota: use \"Combinaciones > Duración\" si desea mostrar la "
          "duración de archivos de audio y vídeos en la misma columna."},
    {931, "Estructura"},
    {932, "Estructura de la tabla"},
    {933, "Información adicional"},
    {934, "Configuración específica del formato"},
    {935, "Mostrar encabezados de columna"},
    {936, "Encima de la tabla:"},
    {937, "Debajo de la tabla:"},
    {938, "Título general:"},
    {939, "Tamaño total de todos los archivos"},
    {940, "Número total de archivos"},
    {941, "Número total de líneas de todos los archivos de texto"},
    {942, "Número total de caracteres de todos los archivos de texto"},
    {943, "Número total de palabras de todos los archivos de texto "},
    {944, "Duración total de todos los archivos de audio y vídeo"},
    {945, "Encontrará más opciones específicas del formato en el menú "
          "\"Configuración\"."},
    {946, "Agrupación"},
    {947, "Agrupar archivos según:"},
    {948, "Otra columna..."},
    {949, "Encabezado sobre cada grupo"},
    {950, "Encabezados de columna para cada grupo"},
    {951, "Como en la lista de archivos"},
    {952, "Información de archivos debajo de cada grupo"},
    {953, "Orden de las columnas"},
    {954, "El orden de las columnas corresponde al orden de la lista "
          "siguiente. Mueva los elementos de la lista con el ratón para "
          "cambiar el orden de las columnas."},
    {955, "Orden de los archivos"},
    {956, "El orden de los archivos y carpetas corresponde al orden de la "
          "lista de archivos."},
    {957, "Al hacer clic en un encabezado de columna de la lista de "
          "archivos, puede ordenar alfabéticamente los archivos y "
          "carpetas según esa columna. También puede mover archivos y "
          "carpetas concretos con el ratón dentro de la lista de archivos."},
    {958, "Ordenar los archivos automáticamente después de añadirlos según:"},
    {959, "Con la configuración actual no es posible exportar."},
    {960, "Añada al menos un archivo o una carpeta a la lista."},
    {961, "Seleccione al menos una columna para la exportación en la "
          "sección \"Columnas\"."},
    {962, "Todavía no se ha leído toda la información necesaria de los "
          "archivos."},
    {963, "Por lo tanto, en este momento no es posible una exportación "
          "completa."},
    {964, "Falta información"},
    {965, "Vuelva a intentarlo más tarde."},
    {966, "¿Desea guardar la lista incompleta?"},
    {967, "Carácter de relleno"},
    {968, "Separador horizontal"},
    {969, "Separador vertical"},
    {970, "Insertar líneas separadoras horizontales"},
    {971, "Crear HTML sin ningún formato"},
    {972, "Crear HTML con un formato mínimo"},
    {973, "Crear HTML con formato según la configuración siguiente:"},
    {974, "Usar el estilo de exportación de texto para las imágenes"},
    {975, "Usar el estilo de exportación de texto para imprimir"},
    {976, "Inmovilizar encabezados de columna"},
    {1082, "Esta herramienta de Halvcrest permite crear y guardar una "
           "lista de archivos y/o carpetas en distintos formatos."},
    {1083, "Puede arrastrar archivos y carpetas a la herramienta desde "
           "cualquier carpeta o usar los botones \"Añadir archivos\" o "
           "\"Buscar en carpeta\". A la derecha puede indicar si se deben "
           "añadir archivos y/o carpetas, qué columnas se deben incluir y "
           "qué formato de exportación se debe usar para la lista. Cuando "
           "haya terminado, haga clic en \"Guardar\" para guardar la "
           "lista como archivo."},
    {1084, "Encontrará una explicación detallada de todas las funciones "
           "en <a=<WEB>>la ayuda de nuestro sitio web</a>."},
    {1085, "El nombre no puede empezar por un punto."},
    {1086, "El nombre no puede contener caracteres de control, como saltos de línea o tabulaciones."},
    {1087, "El nombre no puede contener una barra (/) ni una barra invertida (\\)."},
    {1088, "Estos valores no son válidos; se usan los valores predeterminados en su lugar:"},
    {1089, "No hay ningún programa configurado para abrir este archivo:"},
    {1090, "El enlace \"<F>\" pertenece a otro usuario y está en una carpeta en la que todos pueden escribir. No se sigue; no se guardó nada."},
    {1091, "detenido: demasiados archivos no responden"},
    {1092, "El archivo de ayuda no está instalado."},
    {1093, "¿Eliminar toda la configuración guardada? Se eliminan todos los perfiles, la configuración de inicio y la configuración de idioma:"},
    {1094, "Línea <X>:"},
    {1095, "La línea contiene caracteres que no son texto."},
    {1096, "El archivo termina en medio de esta línea."},
    {1097, "El archivo mezcla codificaciones de texto."},
    {1098, "Estas líneas no se usan; no se conservan al guardar la configuración:"},
    {1099, "omitidos: su unidad no responde"},
    {1100, "no responde"},
    {1101, "Esperando a <F>…"},
    {1102, "omitidos: no responden"},
    {1103, "Nombre de archivo:"},
    {1104, "Tipo de archivo:"},
    {1105, "Buscar en:"},
    {1106, "Subir un nivel"},
};
}  // namespace
// This is the only name the file offers to others, as the rows themselves are in the unnamed
// namespace. A const at namespace scope is private to its file in C++ unless an extern declaration
// comes first, so the include at the top matters for more than the types: if the name here and the
// declared one drift apart, the file may still compile and the error shows up only when the
// program is linked.
const TextTable kProgramTextsES{kEntries};
}  // namespace qb
