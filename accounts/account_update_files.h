// What the writers of /etc/passwd and /etc/group share: the quiet zone held
// for a scope, the file read whole as lines kept byte for byte, and the
// rewrite through the transition files, whose new file never outlives the
// rewrite unless it was put in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Holds the quiet zone for its lifetime.
class quiet_scope {
  public:
    quiet_scope();
    ~quiet_scope();
    quiet_scope(const quiet_scope &) = delete;
    quiet_scope &operator=(const quiet_scope &) = delete;
};

// The host file read whole; false when it cannot be read.
bool read_host_text(const std::string &host_path, std::string &out);

// The lines of a text without their newlines; a last line without a newline
// is a line too, and `ends_in_newline` says whether it had one.
std::vector<std::string_view> text_lines(const std::string &text, bool *ends_in_newline);

// A comment ("#" as the first character that is not a blank) or a blank
// line: kept where it is and never read as an entry.
bool is_comment_or_blank(std::string_view line);

class file_rewrite {
  public:
    explicit file_rewrite(const char *host_path);
    ~file_rewrite(); // removes the new file unless it was put in place
    file_rewrite(const file_rewrite &) = delete;
    file_rewrite &operator=(const file_rewrite &) = delete;

    // The steps, in order; each false (or a create_result other than 0) on
    // failure, and nothing is left behind.
    bool name();                     // the transition files' names
    int create(const char *purpose); // the new file, with the File Control attributes
    bool open();                     // the new file opened for writing
    bool write_and_close(const std::string &content);
    bool put_in_place();

    const std::string &path() const { return path_; }

  private:
    std::string path_, new_path_, old_path_;
    int fd_ = -1;
    bool created_ = false, replaced_ = false;
};
