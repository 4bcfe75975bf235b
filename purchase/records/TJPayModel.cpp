/*
 * Registers the two fields of the record and fills in its reader at construction.
 */
#include "purchase/records/TJPayModel.h"

#include "core/model/QMUserBase.h"

const QMModelClass& TJPayModel::modelClass()
{
    static const QMModelClass& cls = QMModelClass::define<TJPayModel>(
        "TJPayModel", CoreModel::modelClass(), [](QMFieldListBuilder<TJPayModel>& f) {
            f.text("reader_id", &TJPayModel::reader_id)
                .kind({QMValueKind::PlainId})
                .text("receipt", &TJPayModel::receipt)
                .kind({QMValueKind::FreeText});
        });
    return cls;
}

// The id is copied once; a later change of login does not reach records already made.
TJPayModel::TJPayModel() : reader_id(QMUserBase::shareInstance()->reader_id) {}
