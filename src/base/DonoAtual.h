#pragma once
// What the suite kept process-wide (a layer's shared instance, its globals) lives in an owner
// that the caller holds: the program's session for its run, a tool for its call, a test its own.
// The accessors the suite's code calls read the current owner, so nothing reaches for a static.

namespace vvz {

/// The base of such an owner, `class EstadoX : public DonoAtual<EstadoX>`. Building one makes it
/// the current owner, starting from its defaults; ending it gives back the owner that was current
/// before, so one made inside another leaves the outer one as it was. With none alive, atual()
/// makes the process's own on first use and keeps it to the end, so that what runs without an
/// owner (the fuzz targets) still has one. Owners are built and ended on the thread that runs
/// the windows.
template <class Dono>
class DonoAtual {
public:
    DonoAtual(const DonoAtual&) = delete;
    DonoAtual& operator=(const DonoAtual&) = delete;

    /// The owner built last of those alive.
    static Dono& atual() {
        if (!topo_) doProcesso();
        return static_cast<Dono&>(*topo_);
    }

protected:
    DonoAtual() : anterior_(topo_) { topo_ = this; }
    ~DonoAtual() {
        // Unlinked wherever it stands: an owner ended out of turn must not leave a dangling one.
        DonoAtual** elo = &topo_;
        while (*elo && *elo != this) elo = &(*elo)->anterior_;
        if (*elo) *elo = anterior_;
    }

private:
    static void doProcesso() {
        static Dono dono;
        (void)dono;
    }

    inline static DonoAtual* topo_ = nullptr;
    DonoAtual* anterior_;
};

}  // namespace vvz
