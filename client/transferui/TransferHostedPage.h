#pragma once

#include <QString>

// A page the transfer area hosts for another part of the program (the
// received shares, the offline tasks): what its tab and the keyboard
// shortcuts ask of it. The page is a QWidget as well.
class TransferHostedPage
{
public:
    virtual ~TransferHostedPage() = default;

    virtual void UpdateView() = 0;
    virtual void UpdateLayout() = 0;
    virtual void Refresh() = 0;
    virtual void SelectAll() = 0;
    virtual void DeleteSelected() = 0;
    virtual void OpenSelected() = 0;
    // The offline tasks' own; other pages ignore it.
    virtual void CopyLink() {}
    // One row up or down in the page's list; Shift extends.
    virtual void SelectPrevious(bool /*extend*/) {}
    virtual void SelectNext(bool /*extend*/) {}
    // The received shares' own: false and empty elsewhere. report is true
    // for the page's own button, false for the clipboard offer.
    virtual bool IsShareLink(QString /*text*/) { return false; }
    virtual QString OpenShareLink(QString /*text*/, bool /*report*/) { return QString(); }
};
