#pragma once
// Errors from core code: a number and a description, turned into the operator's message by the
// routine that owns the window.

#include <QString>
#include <system_error>

namespace vvz {

struct Erro {
    long numero = 0;
    QString descricao;

    bool ocorreu() const { return numero != 0; }
    explicit operator bool() const { return ocorreu(); }
};

/// "Ocorreu o erro N - description!", or with " - Linha: L" instead of "!" when the routine
/// numbers its statements; a caller's own sentence, when given, comes first on a line of its own.
QString fTextoErro(const Erro& erro, int linha = 0, const QString& frase = {});

/// A file-system failure as the numbered error the operator sees (75: path/file access error,
/// 76: path not found), naming the path and the system's own reason.
Erro erroDeArquivo(const std::error_code& codigo, const QString& caminho);

}  // namespace vvz
