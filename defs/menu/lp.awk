# Turns the print service's device and class listings ("lpstat -v -c")
# into one line a destination, "name:what it is", for the printer chooser,
# which shows and returns the part before the first ':'.
/^device for / {
    name = $3
    sub(/:$/, "", name)
    device = $0
    sub(/^device for [^:]*: */, "", device)
    print name ":printer on " device
    next
}
/^members of class / {
    name = $4
    sub(/:$/, "", name)
    print name ":class of printers"
    next
}
