#pragma once
// The version data of an executable as the updater shows it: whether it has a version resource
// and five of its strings, read from the resource's first translation only.

#include <QString>

namespace vvz {

class DadosArquivos {
public:
    QString FullPathName() const { return fullPathName_; }
    /// Resolves the path to a full one (against the current directory; "." and ".." folded as
    /// the system resolves them, a ".." after a symbolic link climbing from the link's target;
    /// the file need not exist) and reads the file's data at once. A path that cannot be
    /// resolved, such as "", changes nothing.
    void setFullPathName(const QString& NewVal);

    bool Available() const { return available_; }
    QString CompanyName() const { return companyName_; }
    QString FileDescription() const { return fileDescription_; }
    QString ProductName() const { return productName_; }
    QString ProductVersion() const { return productVersion_; }
    QString FileVersion() const { return fileVersion_; }

    /// Reads FullPathName again. Texts the file does not have are "".
    void Busca_Informacoes_do_Arquivo();

private:
    QString fullPathName_;
    bool available_ = false;
    QString companyName_;
    QString fileDescription_;
    QString productName_;
    QString productVersion_;
    QString fileVersion_;
};

}  // namespace vvz
