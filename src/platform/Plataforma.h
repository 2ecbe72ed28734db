#pragma once
// The operating-system seam: everything the updater asks of the system goes through here, in
// plain C++ with no Qt; the POSIX and the Win32 implementations stand behind the same calls.
// Paths are UTF-8 text. Names are matched case-insensitively, as on the updater's home platform
// (where the system itself does so).

#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vvz::plataforma {

/// The native path separator ('/' on POSIX, '\\' on Windows).
char separador();

/// The path with every component that does not exist as written replaced by an existing entry
/// whose name differs only in case; components with no such entry stay as written. On Windows,
/// where every name is found whatever its case, the path as given.
std::string resolverNome(const std::string& caminho);

/// The full path of the name, as the system resolves one: relative to the current directory,
/// with "." and ".." folded (a ".." past the root stays at the root) and a trailing separator
/// kept; "" when it cannot be resolved (a relative name without a current directory). On POSIX a
/// ".." after a symbolic link climbs from where the link leads, as the system reaches it; on
/// Windows the system's own resolution (GetFullPathNameW), by the text alone.
std::string caminhoCompleto(const std::string& nome);

/// The path is an existing folder. Any error gives false.
bool existePasta(const std::string& caminho);

/// The path is a file (not a folder) that exists and opens for reading.
bool abreParaLeitura(const std::string& caminho);

/// The files that processes other than this one hold open, run, map or lock: one picture of the
/// system for many files, taken the first time a file needs it. Where the kernel can say of one
/// file whether anyone else has it open (a write lease, which it grants only then), no picture
/// is taken at all, so the cost of a test does not grow with the processes on the machine.
/// Empty on Windows, whose open for writing refuses such a file by itself (a sharing violation).
class ArquivosAbertos {
public:
    /// A picture that will be taken at its first use, once.
    static ArquivosAbertos capturar();
    bool contem(std::uint64_t dispositivo, std::uint64_t inode) const;
    /// Whether the picture has been taken (for the tests that show it is taken only on need).
    bool tirada() const { return tirada_; }

private:
    void tirar() const;
    mutable bool tirada_ = false;
    mutable std::set<std::pair<std::uint64_t, std::uint64_t>> arquivos_;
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
/// destination's place in one step. Only a regular file is copied: a source that is a symbolic
/// link is refused (too_many_symbolic_link_levels) even when it was swapped in after a check. An
/// existing destination keeps the name it has (whatever its case). On any failure the old
/// destination is untouched and no temporary file is left. A replaced file keeps its owner, group
/// and permissions (nothing is copied when they cannot be kept); a new one is the folder's, as
/// the folder's owner would have made it: the folder's owner and group (where this process may
/// give them) and rwxr-xr-x less what the folder itself withholds.
std::error_code copiar(const std::string& origem, const std::string& destino);

/// A file opened once and held while it is used: what is checked through it and what is copied
/// from it are the same bytes, whatever takes its name meanwhile. (On Windows, where a file's
/// bytes are reached through its name, others may only read it while it is held.)
class ArquivoRetido {
public:
    ArquivoRetido() = default;
    ArquivoRetido(const ArquivoRetido&) = delete;
    ArquivoRetido& operator=(const ArquivoRetido&) = delete;
    ArquivoRetido(ArquivoRetido&& outro) noexcept { trocar(outro); }
    ArquivoRetido& operator=(ArquivoRetido&& outro) noexcept {
        if (this != &outro) {
            fechar();
            trocar(outro);
        }
        return *this;
    }
    ~ArquivoRetido() { fechar(); }

    /// Opens the regular file (never through a link), its name matched ignoring case.
    std::error_code abrir(const std::string& caminho);
    void fechar();
    bool aberto() const { return nativo_ != -1; }
    const std::string& caminho() const { return caminho_; }
    std::uint64_t tamanho() const { return tamanho_; }
    /// The POSIX descriptor, or the Windows HANDLE.
    std::intptr_t nativo() const { return nativo_; }
    /// copiar, from the held bytes.
    std::error_code copiarPara(const std::string& destino) const;

private:
    void trocar(ArquivoRetido& outro) noexcept {
        std::swap(nativo_, outro.nativo_);
        std::swap(caminho_, outro.caminho_);
        std::swap(tamanho_, outro.tamanho_);
    }
    std::intptr_t nativo_ = -1;
    std::string caminho_;
    std::uint64_t tamanho_ = 0;
};

struct ExameImagem;
/// examinarImagem (VersaoPE.h) of the held bytes.
ExameImagem examinarImagem(const ArquivoRetido& arquivo);

/// The temporary files of copiar and gravar carry this prefix; a file of the folder so named is
/// one of them, left by a run that died before it could swap it in or remove it.
inline constexpr const char* kPrefixoTemporario = ".vvz-";

/// Removes from the folder the temporary files of copies that no live process is still
/// writing (a copy holds its temporary file open, and marked, until it has taken its name).
/// The names removed; a folder that cannot be read gives none.
std::vector<std::string> limparTemporarios(const std::string& pasta);

/// Writes the bytes as the file's whole content, by the same temporary-file swap as copiar. An
/// existing file keeps its owner, group and permissions; when they cannot be kept, nothing is
/// written.
std::error_code gravar(const std::string& caminho, const std::string& conteudo);

/// Adds the bytes at the end of the file, creating it when missing. A link at the file's name
/// is refused (not followed): a log written by one user must not be steered by another into a
/// file of the first user's choosing.
std::error_code acrescentar(const std::string& caminho, const std::string& conteudo);

/// Makes the folder's entries (a rename into it) reach the disk; false when that failed.
bool sincronizarPasta(const std::string& pasta);

/// Makes the file's bytes reach the disk before the call returns; false when the file does not
/// open or the disk reports a failure. Called before a new file takes the place of one that
/// exists, so that a crash leaves the old file or the whole new one under that name.
bool sincronizarArquivo(const std::string& caminho);

/// Starts, without waiting, the writing to disk of that range of an open file written so far,
/// so that a later sync of a large file has little left to do. A hint: where the system has no
/// such call, or it fails, nothing happens.
void iniciarGravacao(int descritor, std::int64_t inicio, std::int64_t tamanho);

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

/// The system's elevation helper, through which a process without administrator rights starts
/// a program with them.
inline constexpr const char* kAjudanteElevacao = "/usr/bin/pkexec";

/// What keeps a program from being started, found by looking at it before it is started. Once
/// the elevation helper runs, a program that cannot be executed ends it with the same statuses
/// as a refused consent, so these must be known before.
enum class Impedimento {
    naoArquivoComum = 1,   ///< not a regular file (a folder, a link, a device)
    formatoDesconhecido,   ///< no program of this machine, no script, no format with a registered
                           ///< interpreter
    interpretadorAusente,  ///< a script whose interpreter is missing or cannot be executed
    semPermissao,          ///< no execute permission, and this process may not give it one
    pastaSemExecucao,      ///< on a file system mounted without execution
    semElevacao,           ///< no elevation helper, for a process without the rights itself
    elevacaoRecusada,      ///< the operator refused the rights the start asked for
};
const std::error_category& categoriaImpedimento();
std::error_code make_error_code(Impedimento impedimento);

/// Nothing known keeps the program from being started: it is a regular file (never a link) of a
/// format this system executes, on a file system that allows execution, with an execute bit or
/// the right to give it one; unless it starts directly, the elevation helper is there. An
/// Impedimento, or the system's error when the file cannot be looked at. Changes nothing.
std::error_code conferirInicio(const std::string& programa, bool direto);

/// Starts a program with administrator rights in the given folder: directly when this process
/// already has them, otherwise through the system's elevation helper (pkexec) when present. It
/// is checked first (conferirInicio) and gets its execute bits. The arguments go as a list,
/// never through a shell. On Windows, the shell's "runas" verb asks for the rights; the process
/// handle is kept for processoTerminou.
std::error_code iniciarElevado(const std::string& programa,
                               const std::vector<std::string>& argumentos, const std::string& pasta,
                               int& pid);
/// The command line iniciarElevado starts: the program itself when this process has the rights
/// (direto), else the elevation helper with the folder and the program so that no path can be
/// read as anything else. Empty when the program cannot be named that way.
std::vector<std::string> comandoElevado(const std::string& programa,
                                        const std::vector<std::string>& argumentos,
                                        const std::string& pasta, bool direto);
/// Starts a program as this process's user in the given folder, without waiting: checked first
/// (conferirInicio, directly), its arguments going as a list, never through a shell.
std::error_code iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                        const std::string& pasta, int& pid);
/// The process ended with a status that no exit code gives: killed by a signal, or not ours.
inline constexpr int kSaidaDesconhecida = -1;
/// The started process has ended (it is reaped here); true as well for a pid that is not ours.
/// When it has, `codigo` (if given) receives its exit status (kSaidaDesconhecida when it was
/// killed or was not started here).
bool processoTerminou(int pid, int* codigo = nullptr);
/// This process has the rights that iniciarElevado would otherwise ask for.
bool temDireitosDeAdministrador();
/// The exit status of a program started by iniciarElevado says that the rights were refused
/// (the elevation helper's own statuses for a consent refused or not given), not that the
/// program ran and failed.
bool elevacaoRecusada(int codigo);

/// One entry of the Internet URL cache.
struct EntradaCache {
    std::string url;           ///< the address the entry was fetched from
    std::string arquivoLocal;  ///< the local file that holds it
    std::uint32_t tipo = 0;    ///< entry type bits; kEntradaNormal for an ordinary entry
};
inline constexpr std::uint32_t kEntradaNormal = 0x1;

/// The entries of the URL cache, in enumeration order. On Windows, the system's cache (the
/// folder is not used). Without a shared browser cache (POSIX), the folder given stands for it:
/// each regular file in it is a normal entry whose address is its name. An empty or missing
/// folder is an empty cache.
std::vector<EntradaCache> listarCacheUrl(const std::string& pastaCache);
/// Deletes the entry fetched from that address; false when there is none or it stays.
bool excluirEntradaCache(const std::string& pastaCache, const std::string& url);

}  // namespace vvz::plataforma

template <>
struct std::is_error_code_enum<vvz::plataforma::Impedimento> : std::true_type {};
