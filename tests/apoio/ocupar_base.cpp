// Holds a database file busy from another process: opens it through the engine, takes the write
// lock, prints "pronto" and keeps the lock until a line (or the end) arrives on its input; then
// it lets go, prints "livre" and ends. Usage: vvz_ocupar_base FILE PASSWORD

#include "engine/Banco.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("uso: vvz_ocupar_base ARQUIVO SENHA\n", stderr);
        return 2;
    }
    vvz::Erro erro;
    auto banco = vvz::motor::abrirArquivo(QString::fromLocal8Bit(argv[1]),
                                          QString::fromLocal8Bit(argv[2]), erro);
    if (!banco || (erro = banco->executar(QStringLiteral("BEGIN IMMEDIATE"), {}))) {
        std::fprintf(stderr, "erro: %s\n", erro.descricao.toUtf8().constData());
        return 1;
    }
    std::fputs("pronto\n", stdout);
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    if ((erro = banco->executar(QStringLiteral("COMMIT"), {}))) {
        std::fprintf(stderr, "erro: %s\n", erro.descricao.toUtf8().constData());
        return 1;
    }
    std::fputs("livre\n", stdout);
    return 0;
}
