; code room_code arguments 0 locals arguments d i __t
    push.i.e 0
    conv.i.v
    pop.v.v $d$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
while_1:
    push.v $i$ [-7]
    push.i 5000000
    conv.i.v
    set.v.v [256]
    bf endwhile_2
    push.v $d$ [-7]
    push.v $i$ [-7]
    push.v $i$ [-7]
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i point_distance [4]
    add.v.v
    pop.v.v $d$ [-7]
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b while_1
endwhile_2:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $d$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
