/* The outside anchor of the XLSX benchmark: writes a table read from a
 * tab-separated file with libxlsxwriter in constant_memory mode, strings
 * with worksheet_write_string and the columns named as numbers with
 * worksheet_write_number. Prints the seconds from the table in memory to
 * the closed file.
 *
 * usage: xlsxwriter_anchor TABLE.tsv OUT.xlsx NUMBER_COLUMNS (e.g. "5,6,7,8,9")
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xlsxwriter.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  FILE* f = fopen(argv[1], "rb");
  if (!f) return 2;
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* data = malloc((size_t)size + 1);
  if (fread(data, 1, (size_t)size, f) != (size_t)size) return 2;
  fclose(f);
  data[size] = 0;
  int isNumber[64] = {0};
  for (char* p = strtok(argv[3], ","); p; p = strtok(NULL, ",")) {
    int c = atoi(p);
    if (c >= 0 && c < 64) isNumber[c] = 1;
  }
  /* Split into cells in memory before the clock starts. */
  size_t cells = 0, rows = 0;
  for (long i = 0; i < size; ++i)
    if (data[i] == '\t' || data[i] == '\n') ++cells;
  char** cell = malloc(sizeof(char*) * (cells + 1));
  int* rowOf = malloc(sizeof(int) * (cells + 1));
  int* colOf = malloc(sizeof(int) * (cells + 1));
  double* num = malloc(sizeof(double) * (cells + 1));
  size_t n = 0;
  char* start = data;
  int col = 0;
  for (long i = 0; i < size; ++i) {
    if (data[i] == '\t' || data[i] == '\n') {
      const int endRow = data[i] == '\n';
      data[i] = 0;
      cell[n] = start;
      rowOf[n] = (int)rows;
      colOf[n] = col;
      num[n] = isNumber[col] ? strtod(start, NULL) : 0;
      ++n;
      start = data + i + 1;
      if (endRow) {
        ++rows;
        col = 0;
      } else {
        ++col;
      }
    }
  }
  const double t0 = Now();
  lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
  lxw_workbook* wb = workbook_new_opt(argv[2], &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, NULL);
  for (size_t i = 0; i < n; ++i) {
    if (isNumber[colOf[i]])
      worksheet_write_number(ws, (lxw_row_t)rowOf[i], (lxw_col_t)colOf[i], num[i], NULL);
    else
      worksheet_write_string(ws, (lxw_row_t)rowOf[i], (lxw_col_t)colOf[i], cell[i], NULL);
  }
  if (workbook_close(wb) != LXW_NO_ERROR) return 1;
  printf("%.6f\n", Now() - t0);
  return 0;
}
