; code ksc_Script_hit arguments 1 locals arguments
    call.i @@This@@ [0]
    dup.v 0
    push.v $hp$ [-9]
    push.v $argument0$ [-1]
    sub.v.v [0x100]
    pop.i.v $hp$ [-9]
    call.i @@This@@ [0]
    push.v $hp$ [-9]
    push.i.e 0
    conv.i.v
    set.v.v [1792]
    bf endif_1
    push.i.e 100
    conv.i.v
    call.i @@This@@ [0]
    pop.v.v $hp$ [-9]
endif_1:
    call.i @@This@@ [0]
    dup.v 0
    push.v $x$ [-9]
    call.i @@This@@ [0]
    push.v $vx$ [-9]
    add.v.v [0x100]
    pop.i.v $x$ [-9]
    call.i @@This@@ [0]
    push.v $hp$ [-9]
    ret.v
; end
; code room_code arguments 0 locals arguments p r __t n
    push.i.e 1
    conv.i.v
    push.s "vx"
    conv.s.v
    push.i.e 0
    conv.i.v
    push.s "x"
    conv.s.v
    push.i.e 100
    conv.i.v
    push.s "hp"
    conv.s.v
    call.i @@NewObject@@ [6]
    pop.v.v $p$ [-7]
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ [1]
    push.v $p$ [-7]
    pop.v.v $hit$ [-9]
    push.i.e 0
    conv.i.v
    pop.v.v $r$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $n$ [-7]
for_1:
    push.v $n$ [-7]
    push.i 50000
    conv.i.v
    set.v.v [1792]
    bf endfor_3
    push.v $r$ [-7]
    push.i.e 1
    conv.i.v
    push.v $p$ [-7]
    dup.v 0
    push.v $hit$ [-9]
    call.v 1
    add.v.v [0x100]
    pop.v.v $r$ [-7]
step_2:
    push.v $n$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v [0x100]
    pop.v.v $n$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v [0x100]
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v [0x100]
    push.s " "
    conv.s.v
    add.v.v [0x100]
    push.v $r$ [-7]
    push.v $p$ [-7]
    push.v $x$ [-9]
    add.v.v [0x100]
    call.i string [1]
    add.v.v [0x100]
    call.i show_debug_message [1]
    popz.v
; end
