/* espera MARCA SAIDA [ARGUMENTOS...]: writes the folder it runs in and each argument it received
 * (UTF-8, one a line) to SAIDA, then runs while MARCA exists, for ten minutes at most, so that
 * the tests have a running program to look at and a process to wait for. */
#include <windows.h>
/* The shell's declarations need the system's first. */
#include <shellapi.h>

#include <stdio.h>

static void escreverLinha(FILE* f, const wchar_t* texto) {
    char buffer[4096];
    const int n = WideCharToMultiByte(CP_UTF8, 0, texto, -1, buffer, sizeof buffer, NULL, NULL);
    if (n > 0) fprintf(f, "%s\n", buffer);
}

int main(void) {
    int n = 0;
    wchar_t** argumentos = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!argumentos || n < 3) return 2;
    FILE* saida = _wfopen(argumentos[2], L"wb");
    if (!saida) return 3;
    wchar_t pasta[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, pasta);
    escreverLinha(saida, pasta);
    for (int i = 3; i < n; ++i) escreverLinha(saida, argumentos[i]);
    fclose(saida);
    for (int volta = 0; volta < 10 * 60 * 50; ++volta) {
        if (GetFileAttributesW(argumentos[1]) == INVALID_FILE_ATTRIBUTES) return 0;
        Sleep(20);
    }
    return 1;
}
