// What the extras may change beyond the seven options' rewrites, as the
// page verifier allows it: nothing unless set.

#ifndef VELMAR_VERIFY_ALLOWANCES_H_
#define VELMAR_VERIFY_ALLOWANCES_H_

namespace velmar::verify {

struct Allowances {
  // The Comments extra: the comments it removes (CommentKinds.h) read as
  // gone.
  bool plain_comments_go = false;
  // The Defaults extra: a default attribute (DefaultAttributes.h) of an
  // HTML script, style, link or form reads as absent.
  bool defaults_go = false;
  // The MetaCharset extra: an HTML <meta http-equiv=Content-Type
  // content=...> whose content names a plain label X (MetaCharset.h) reads
  // as <meta charset=X>.
  bool meta_charset_short = false;
};

}  // namespace velmar::verify

#endif  // VELMAR_VERIFY_ALLOWANCES_H_
