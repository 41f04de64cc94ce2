// Brazilian Portuguese program texts; fragments as in the library glossary.
#include "texts/text_tables.h"

namespace qb {
namespace {
// Neighbouring string literals are joined with nothing between them, so each split text must carry
// its own space at the break. Row 927 has "listar a " before "largura"; without that last blank
// the user would read "alargura". Straight quotes inside a text need a backslash, and the single
// backslash shown by row 1087 is written as two. The tokens F in 1090 and 1101 and X in 1094 are
// placeholders and must keep their spelling in a translation. Rows 1099 and 1102 begin in lower
// case because they are shown after a count. If an ID were repeated, the later row would win.
const TextEntry kEntries[] = {
    {908, "Salvar lista"},
    {909, "Imprimir lista"},
    {910, "Copiar lista para a área de transferência"},
    {911, "Cabeçalho da coluna"},
    {912, "Mostrar extensão do arquivo"},
    {913, "Mostrar caminho"},
    {914, "Mostrar unidade"},
    {915, "Link em formato HTML"},
    {917, "Mostrar separador de milhares"},
    {918, "Caminho completo"},
    {919, "Pasta imediata"},
    {921, "Caminho curto no formato 8.3"},
    {922, "Somente número da faixa (\"7\" em vez de \"7/20\")"},
    {923, "Texto se sim"},
    {924, "Texto se não"},
    {926, "Combinações"},
    {927, "Observação: use \"Combinações > Largura\" se quiser listar a "
          "largura de imagens e vídeos na mesma coluna."},
    {928, "Observação: use \"Combinações > Altura\" se quiser listar a "
          "altura de imagens e vídeos na mesma coluna."},
    {929, "Observação: use \"Combinações > Proporção\" se quiser listar a "
          "proporção de imagens e vídeos na mesma coluna."},
    {930, "Observação: use \"Combinações > Duração\" se quiser listar a "
          "duração de arquivos de áudio e vídeos na mesma coluna."},
    {931, "Estrutura"},
    {932, "Estrutura da tabela"},
    {933, "Informações adicionais"},
    {934, "Configurações específicas do formato"},
    {935, "Mostrar cabeçalhos das colunas"},
    {945, "Mais opções específicas do formato podem ser encontradas no "
          "menu \"Configurações\"."},
    {946, "Agrupamento"},
    {953, "Ordem das colunas"},
    {954, "A ordem das colunas corresponde à ordem da lista a seguir. "
          "Mova os itens da lista com o mouse para alterar a ordem das "
          "colunas."},
    {955, "Ordem dos arquivos"},
    {956, "A ordem dos arquivos e pastas corresponde à ordem na lista de "
          "arquivos."},
    {957, "Clicando no cabeçalho de uma coluna da lista de arquivos, você "
          "pode classificar os arquivos e pastas em ordem alfabética por "
          "essa coluna. Arquivos e pastas individuais também podem ser "
          "movidos com o mouse na lista de arquivos."},
    {959, "Com as configurações atuais, não é possível exportar."},
    {960, "Adicione pelo menos um arquivo ou uma pasta à lista."},
    {961, "Selecione pelo menos uma coluna para a exportação na seção "
          "\"Colunas\"."},
    {962, "Ainda não foram lidas todas as informações necessárias dos "
          "arquivos."},
    {963, "Por isso, no momento não é possível fazer uma exportação completa."},
    {964, "Informações ausentes"},
    {965, "Tente novamente mais tarde."},
    {966, "Deseja salvar a lista incompleta?"},
    {967, "Caractere de preenchimento"},
    {968, "Separador horizontal"},
    {969, "Separador vertical"},
    {970, "Inserir linhas separadoras horizontais"},
    {971, "Criar HTML simples sem nenhuma formatação"},
    {972, "Criar HTML com formatação mínima"},
    {973, "Criar HTML formatado com as seguintes configurações:"},
    {974, "Usar o estilo da exportação de texto para imagens"},
    {975, "Usar o estilo da exportação de texto para impressão"},
    {1082, "Esta ferramenta da Halvcrest pode ser usada para criar e "
           "salvar uma lista de arquivos e/ou pastas em diferentes "
           "formatos."},
    {1083, "Arquivos e pastas podem ser arrastados para a ferramenta a "
           "partir de qualquer pasta, ou você pode usar os botões "
           "\"Adicionar arquivos\" ou \"Pesquisar pasta\". À direita, você "
           "pode definir se arquivos e/ou pastas devem ser adicionados, "
           "quais colunas devem ser incluídas e qual formato de "
           "exportação deve ser usado para a lista. Quando terminar, "
           "clique em \"Salvar\" para salvar a lista como arquivo."},
    {1084, "Uma explicação detalhada de todas as funções pode ser "
           "encontrada na <a=<WEB>>ajuda em nosso site</a>."},
    {1085, "O nome não pode começar com um ponto."},
    {1086, "O nome não pode conter caracteres de controle, como quebras de linha ou tabulações."},
    {1087, "O nome não pode conter barra (/) nem barra invertida (\\)."},
    {1088, "Estes valores não são válidos; os valores padrão são usados no lugar deles:"},
    {1089, "Nenhum programa está configurado para abrir este arquivo:"},
    {1090, "O link \"<F>\" pertence a outro usuário e está em uma pasta em que todos podem gravar. Ele não é seguido; nada foi salvo."},
    {1091, "parado: arquivos demais não respondem"},
    {1092, "O arquivo de ajuda não está instalado."},
    {1093, "Excluir todas as configurações salvas? Isso remove todos os perfis, as configurações iniciais e a configuração de idioma:"},
    {1094, "Linha <X>:"},
    {1095, "A linha contém caracteres que não são texto."},
    {1096, "O arquivo termina no meio desta linha."},
    {1097, "O arquivo mistura codificações de texto."},
    {1098, "Estas linhas não são usadas; elas não são mantidas quando as configurações são salvas:"},
    {1099, "ignorados: a unidade não responde"},
    {1100, "não responde"},
    {1101, "Aguardando <F>…"},
    {1102, "omitidos: não respondem"},
    {1103, "Nome do arquivo:"},
    {1104, "Tipo de arquivo:"},
    {1105, "Examinar:"},
    {1106, "Um nível acima"},
};
}  // namespace
// The array behind this table has the same name as the one in pl.cpp; the unnamed namespace keeps
// the two apart, and only this table is visible to other files. IDs without a row, such as 958,
// keep the result of the English pass that runs before SetProgramTextsPTBR. Recipes read the
// finished entries, so row 926 turns 1042 into "Combinações - " followed by library text 625. Row
// 1084 is rewritten after loading: with an empty address its link is unwrapped and the sentence
// ends in "ajuda em nosso site." Row 1090 goes to the safe writer on each load, so it needs no
// lookup there.
const TextTable kProgramTextsPTBR{kEntries};
}  // namespace qb
