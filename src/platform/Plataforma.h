#pragma once
// The operating-system seam: everything the updater asks of the system goes through here, in
// plain C++ with no Qt, so that another implementation (Win32) can stand behind the same calls.
// Paths are UTF-8 text. Names are matched case-insensitively, as on the updater's home platform.

#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vvz::plataforma {

/// The native path separator ('/' here).
char separador();

/// The path with every component that does not exist as written replaced by an existing entry
/// whose name differs only in case; components with no such entry stay as written.
std::string resolverNome(const std::string& caminho);

/// The path is an existing folder. Any error gives false.
bool existePasta(const std::string& caminho);

/// The path is a file (not a folder) that exists and opens for reading.
bool abreParaLeitura(const std::string& caminho);

/// The files that processes other than this one hold open, run, map or lock, looked up once so
/// that many files can be tested against one picture of the system.
class ArquivosAbertos {
public:
    static ArquivosAbertos capturar();
    bool contem(std::uint64_t dispositivo, std::uint64_t inode) const;

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> arquivos_;
};

/// How a file without any write permission bit is judged.
enum class SomenteLeitura {
    emUso,    ///< counts as in use (the file cannot be written as it is)
    ignorar,  ///< does not count (the caller resets the attributes or replaces the file whole)
};

/// The file exists and cannot be written: an open for writing fails, another process has it
/// open, runs it, maps it or locks it, or (by default) it has no write permission bit, which
/// counts even for the superuser. A missing file is not in use.
bool emUso(const std::string& caminho, SomenteLeitura modo = SomenteLeitura::emUso);
bool emUso(const std::string& caminho, const ArquivosAbertos& abertos,
           SomenteLeitura modo = SomenteLeitura::emUso);

struct InfoVersao;

/// What one look at a file finds.
struct ExameArquivo {
    bool abre = false;   ///< a regular file that exists and opens for reading (abreParaLeitura)
    bool emUso = false;  ///< in use, as emUso judges it against the given open files
};

/// abreParaLeitura and emUso in one look, for the many-files case: the file is opened once, and
/// when `versao` is given its version resource is read through that same opening ("" and not
/// available when the file does not open).
ExameArquivo examinar(const std::string& caminho, const ArquivosAbertos& abertos,
                      SomenteLeitura modo = SomenteLeitura::emUso, InfoVersao* versao = nullptr);

/// Gives the file its normal attributes back (the owner may write it again). A symbolic link
/// is left as it is, and so is its target.
bool tornarNormal(const std::string& caminho);

/// Deletes the file after resetting its attributes; refuses, leaving it untouched, while the
/// file is in use by another process. True when the file no longer exists. A symbolic link is
/// deleted itself, never its target.
bool excluir(const std::string& caminho);

/// Copies the source over the destination so that the destination is never missing or half
/// written: the bytes go to a temporary file in the destination's folder, which then takes the
/// destination's place in one step. An existing destination keeps the name it has (whatever
/// its case). On any failure the old destination is untouched and no temporary file is left.
/// A replaced file keeps its owner, group and permissions (nothing is copied when they cannot
/// be kept); a new one takes the source's permissions without setuid, setgid or sticky.
std::error_code copiar(const std::string& origem, const std::string& destino);

/// Writes the bytes as the file's whole content, by the same temporary-file swap as copiar. An
/// existing file keeps its owner, group and permissions; when they cannot be kept, nothing is
/// written.
std::error_code gravar(const std::string& caminho, const std::string& conteudo);

/// Makes the folder's entries (a rename into it) reach the disk; false when that failed.
bool sincronizarPasta(const std::string& pasta);

/// Creates one folder (its parent must exist). An existing folder is an error.
std::error_code criarPasta(const std::string& caminho);

/// The current directory, and changing it.
std::string pastaAtual();
std::error_code mudarPastaAtual(const std::string& caminho);

/// The names (without the folder) of the entries of a folder whose names match the pattern,
/// with '*' and '?' as wildcards and case ignored, in the order the file system gives them.
/// Folders whose names match are included, as on the updater's home platform.
std::vector<std::string> listar(const std::string& pasta, const std::string& padrao);

/// The pattern matches the name, '*' and '?' as wildcards, case ignored.
bool casaPadrao(const std::string& nome, const std::string& padrao);

/// The two names are equal when case is ignored (ASCII and the Latin letters of UTF-8).
bool mesmoNome(const std::string& a, const std::string& b);

/// Starts a program with administrator rights in the given folder: directly when this process
/// already has them, otherwise through the system's elevation helper (pkexec) when present. The
/// program gets its execute bit first. The arguments go as a list, never through a shell.
std::error_code iniciarElevado(const std::string& programa,
                               const std::vector<std::string>& argumentos, const std::string& pasta,
                               int& pid);
/// The command line iniciarElevado starts: the program itself when this process has the rights
/// (direto), else the elevation helper with the folder and the program so that no path can be
/// read as anything else. Empty when the program cannot be named that way.
std::vector<std::string> comandoElevado(const std::string& programa,
                                        const std::vector<std::string>& argumentos,
                                        const std::string& pasta, bool direto);
/// The started process has ended (it is reaped here); true as well for a pid that is not ours.
bool processoTerminou(int pid);

/// One entry of the Internet URL cache.
struct EntradaCache {
    std::string url;           ///< the address the entry was fetched from
    std::string arquivoLocal;  ///< the local file that holds it
    std::uint32_t tipo = 0;    ///< entry type bits; kEntradaNormal for an ordinary entry
};
inline constexpr std::uint32_t kEntradaNormal = 0x1;

/// The entries of the URL cache, in enumeration order. Without a shared browser cache, the
/// folder given stands for it: each regular file in it is a normal entry whose address is its
/// name. An empty or missing folder is an empty cache.
std::vector<EntradaCache> listarCacheUrl(const std::string& pastaCache);
/// Deletes the entry fetched from that address; false when there is none or it stays.
bool excluirEntradaCache(const std::string& pastaCache, const std::string& url);

}  // namespace vvz::plataforma
