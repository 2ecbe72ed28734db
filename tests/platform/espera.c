/* espera MARCA SAIDA [ARGUMENTOS...]: writes the folder it runs in and each argument it received
 * (UTF-8, one a line) to SAIDA, then runs while MARCA exists, for ten minutes at most, so that
 * the tests have a running program to look at and a process to wait for. With VVZ_ESPERA_BLOQUEIO
 * set to "c:FILE" or "e:FILE" it first holds FILE's lock byte, shared or exclusive, as the lock
 * files do: another process holding a lock until it ends. */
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
    wchar_t bloqueio[MAX_PATH * 4];
    const DWORD tamanho = GetEnvironmentVariableW(L"VVZ_ESPERA_BLOQUEIO", bloqueio, MAX_PATH * 4);
    if (tamanho > 2 && tamanho < MAX_PATH * 4) {
        /* Left open on purpose: the system lets go of the lock when the process ends. */
        HANDLE h = CreateFileW(bloqueio + 2, GENERIC_READ | GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        OVERLAPPED posicao = {0};
        const DWORD modo =
            (bloqueio[0] == L'e' ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
        if (h == INVALID_HANDLE_VALUE || !LockFileEx(h, modo, 0, 1, 0, &posicao)) return 4;
    }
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
