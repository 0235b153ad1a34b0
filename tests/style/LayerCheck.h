#pragma once

#include "LayerRules.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// One include (or one file, or one table row) that breaks the layering.
struct LayerViolation
{
    QString file; // relative to the root; empty for a fault of the table
    int line = 0;
    QString text;
};

// Reads the #include lines of the product code under a source tree and
// reports every include of a folder that is not beneath the including one,
// every edge of the table that no include of a folder in the tree uses,
// every row under platform/ that stands on a folder of ours,
// every invokeMethod by a string-literal name in product code,
// every include of the client's HTTP exchange outside client/api, every
// class a call rule keeps out of a file named in code there, and every
// transfer element status set by hand outside client/records.
class LayerCheck
{
public:
    explicit LayerCheck(QString root,
                        QList<LayerRule> rules = LayerRules(),
                        QList<CallRule> callRules = CallRules());

    QList<LayerViolation> Run() const;
    int FilesChecked() const { return m_filesChecked; }

private:
    // The layers each layer's files include, other than their own.
    using Uses = QHash<QString, QSet<QString>>;

    void CheckTable(QList<LayerViolation> *out) const;
    void CheckFile(const QString &relative, Uses *uses, QList<LayerViolation> *out) const;
    void CheckIncludes(const QString &relative,
                       const QString &layer,
                       const QString &source,
                       Uses *uses,
                       QList<LayerViolation> *out) const;
    // A call of invokeMethod by a string-literal name.
    static void
    CheckByNameCalls(const QString &relative, const QString &source, QList<LayerViolation> *out);
    void
    CheckCalls(const QString &relative, const QString &source, QList<LayerViolation> *out) const;
    // An element status set by hand; a source's members are read from its
    // class's header beside it.
    void CheckStatusWrites(const QString &relative,
                           const QString &source,
                           QList<LayerViolation> *out) const;
    void CheckEdges(const Uses &uses, QList<LayerViolation> *out) const;
    // The include's path from the root, or empty for a header outside the tree.
    QString Resolve(const QString &fileFolder, QChar quote, const QString &path) const;
    // The table row a path falls under: the longest folder that contains it.
    QString LayerOf(const QString &relative) const;
    static bool IsTestCode(const QString &relative);

    QString m_root;
    QList<LayerRule> m_rules;
    QList<CallRule> m_callRules;
    QHash<QString, QSet<QString>> m_reach; // folder -> itself and every layer beneath
    QSet<QString> m_topFolders;
    mutable int m_filesChecked = 0;
};
