#pragma once

#include <QIdentityProxyModel>

// Sizes and dates in the file dialogs as a German reader writes them ("1,50 KiB",
// "09.03.26 14:05"). Qt's file model takes them from the session's locale; this
// program speaks German whatever that is.
class TGermanFileFormats : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};
